/*
 * Drives a DrawNode in two ways. The first tests append shapes and inspect the vertex buffers
 * directly: filled shapes go to a triangle buffer and plain lines to a separate one, and each has
 * its own count and capacity. The later tests put a node under a root, run visit and render
 * through the fixture's drawFrame, and check the renderer's statistics, chosen pixels and a golden
 * image. RectNode covers the immediate primitives, which issue their drawing from a callback that
 * runs during render.
 */
#include "2d/DrawNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/DrawingPrimitives.h"
#include "DrawingFixture.h"
#include "renderer/CustomCommand.h"

using namespace cocos2d;

namespace {

class DrawNodeTest : public DrawingFixture {};

const Color4F kRed(1, 0, 0, 1);
const Color4F kGreen(0, 1, 0, 1);

TEST_F(DrawNodeTest, ShapesAddTheirVertexCounts) {
    // The argument is the line width that clear() returns to. It has no part in the starting
    // counts and capacities checked below.
    DrawNode* node = DrawNode::create(2);
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
    EXPECT_EQ(node->getTriangleVertexCapacity(), 512);
    EXPECT_EQ(node->getLineVertexCapacity(), 256);
    EXPECT_EQ(node->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);

    // A segment is 18 vertices, or six triangles: the body and its two end caps.
    node->drawSegment(Vec2(0, 0), Vec2(10, 0), 2, kRed);
    EXPECT_EQ(node->getTriangleVertexCount(), 18);

    const Vec2 square[4] = {Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 10)};
    // A solid polygon of n points becomes n - 2 triangles, so the square adds 2 * 3 = 6 vertices.
    node->drawSolidPoly(square, 4, kRed);
    EXPECT_EQ(node->getTriangleVertexCount(), 18 + 6);
    // The 30 vertices are 6 for the fill plus 24 for the border, which is 6 for each of the four
    // edges.
    node->drawPolygon(square, 4, kRed, 1, kGreen);
    EXPECT_EQ(node->getTriangleVertexCount(), 18 + 6 + 30);
    // No border without width or without alpha.
    node->drawPolygon(square, 4, kRed, 0, kGreen);
    node->drawPolygon(square, 4, kRed, 1, Color4F(0, 1, 0, 0));
    EXPECT_EQ(node->getTriangleVertexCount(), 18 + 6 + 30 + 6 + 6);
    // Fewer than three points make no polygon.
    node->drawPolygon(square, 2, kRed, 1, kGreen);
    // The total is still 18 + 6 + 30 + 6 + 6 = 66, so the two-point call added neither fill nor
    // border.
    EXPECT_EQ(node->getTriangleVertexCount(), 66);

    // Lines leave the triangle count alone and land in the line buffer, two vertices a line. Float
    // channels are stored as bytes, so 1 becomes 255.
    node->drawLine(Vec2(0, 0), Vec2(5, 5), kGreen);
    EXPECT_EQ(node->getLineVertexCount(), 2);
    EXPECT_EQ(node->getLineVertices()[1].colors, Color4B(0, 255, 0, 255));
}

TEST_F(DrawNodeTest, SegmentCornersAndTextureCoordinatesRoundTheEnds) {
    DrawNode* node = DrawNode::create(2);
    node->drawSegment(Vec2(0, 0), Vec2(10, 0), 2, kRed);
    const V2F_C4B_T2F* v = node->getTriangleVertices();
    // n = (0, 1), t = (-1, 0): the cap at `to` reaches r beyond it.
    EXPECT_EQ(v[0].vertices, Vec2(12, -2));
    // With r = 2, v[0] is to - n*r - t*r = (10 + 2, 0 - 2) and v[1] is to + n*r - t*r = (12, 2).
    // v[2] drops the t term and sits where the cap meets the body. v[16] is the matching far
    // corner at `from`.
    EXPECT_EQ(v[1].vertices, Vec2(12, 2));
    EXPECT_EQ(v[2].vertices, Vec2(10, -2));
    EXPECT_EQ(v[16].vertices, Vec2(-2, 2));
    // Texture coordinates are the offset from the segment's end in units of the radius: u along
    // the segment, v across it. v[0] lies (2, -2) from `to`, which over r = 2 gives (1, -1), and
    // v[2] lies (0, -2) away, which gives (0, -1).
    EXPECT_FLOAT_EQ(v[0].texCoords.u, 1);
    EXPECT_FLOAT_EQ(v[0].texCoords.v, -1);
    EXPECT_FLOAT_EQ(v[2].texCoords.u, 0);
    EXPECT_FLOAT_EQ(v[2].texCoords.v, -1);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(v[i].colors, Color4B(255, 0, 0, 255));
}

// Both results equal the old capacity plus the larger of that capacity and the request. 510
// vertices fit in 512; 18 more make 528, so the buffer goes to 512 + 512. A request of 1998
// exceeds 512, so it is added whole and gives 2510.
TEST_F(DrawNodeTest, CapacityGrowsByDoublingOrByTheRequest) {
    DrawNode* node = DrawNode::create(2);
    std::vector<Vec2> fan(172, Vec2(1, 1));  // 170 triangles: 510 vertices
    node->drawSolidPoly(fan.data(), 172, kRed);
    EXPECT_EQ(node->getTriangleVertexCapacity(), 512);
    node->drawSegment(Vec2(0, 0), Vec2(1, 1), 1, kRed);
    EXPECT_EQ(node->getTriangleVertexCapacity(), 1024);

    DrawNode* big = DrawNode::create(2);
    std::vector<Vec2> many(668, Vec2(1, 1));  // 666 triangles: 1998 vertices
    big->drawSolidPoly(many.data(), 668, kRed);
    EXPECT_EQ(big->getTriangleVertexCapacity(), 512 + 1998);
}

TEST_F(DrawNodeTest, ClearKeepsCapacityAndRestoresTheLineWidth) {
    DrawNode* node = DrawNode::create(3);
    // The width of 5 must be gone after clear(), which goes back to the 3 passed to create().
    node->setLineWidth(5);
    node->drawSegment(Vec2(0, 0), Vec2(1, 1), 1, kRed);
    node->drawLine(Vec2(0, 0), Vec2(1, 1), kRed);
    node->clear();
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
    EXPECT_EQ(node->getLineVertexCount(), 0);
    EXPECT_EQ(node->getTriangleVertexCapacity(), 512);
    EXPECT_EQ(node->getLineWidth(), 3);
}

TEST_F(DrawNodeTest, QueuesOnlyTheCommandsItHasShapesFor) {
    Node* root = Node::create();
    DrawNode* node = DrawNode::create(2);
    root->addChild(node);
    drawFrame(root);
    EXPECT_EQ(renderer()->getDrawnBatches(), 0);

    node->drawLine(Vec2(10, 10), Vec2(100, 10), kGreen);
    drawFrame(root);
    EXPECT_EQ(renderer()->getDrawnBatches(), 1);
    EXPECT_EQ(renderer()->getDrawnVertices(), 2);

    // Shapes stay in the node between frames, so the earlier line is drawn again: one batch of 2
    // line vertices and one of 18 triangle vertices make 20.
    node->drawSegment(Vec2(10, 50), Vec2(100, 50), 5, kRed);
    drawFrame(root);
    EXPECT_EQ(renderer()->getDrawnBatches(), 2);
    EXPECT_EQ(renderer()->getDrawnVertices(), 20);
}

TEST_F(DrawNodeTest, ShapesMatchTheGoldenImage) {
    glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Node* root = Node::create();
    DrawNode* node = DrawNode::create(2);
    node->setPosition(20, 10);
    root->addChild(node);
    node->drawSegment(Vec2(20, 40), Vec2(200, 120), 10, Color4F(1, 0.5f, 0, 1));
    const Vec2 square[4] = {Vec2(260, 40), Vec2(400, 40), Vec2(400, 180), Vec2(260, 180)};
    node->drawPolygon(square, 4, Color4F(0, 0, 1, 1), 4, Color4F(1, 1, 1, 1));
    const Vec2 triangle[3] = {Vec2(60, 200), Vec2(180, 200), Vec2(120, 280)};
    // The colour is premultiplied, green 0.5 with alpha 0.5, to match the node's default blend
    // function.
    node->drawSolidPoly(triangle, 3, Color4F(0, 0.5f, 0, 0.5f));
    node->drawLine(Vec2(240, 250), Vec2(420, 290), Color4F(1, 1, 0, 1));
    drawFrame(root);

    const cctest::RgbaImage frame = readFrame();
    // The middle of the segment and of the square are solid.
    const uint8_t* seg = frame.at(20 + 110, 319 - (10 + 80));
    EXPECT_EQ(std::vector<int>(seg, seg + 4), (std::vector<int>{255, 127, 0, 255}));
    // The square's centre (330, 110) plus the node's position (20, 10) is (350, 120) in GL
    // coordinates. The frame's rows count from the top, so the row to read is 319 - 120 = 199.
    const uint8_t* fill = frame.at(20 + 330, 319 - (10 + 110));
    EXPECT_EQ(std::vector<int>(fill, fill + 4), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_TRUE(matchesGolden("drawnode_shapes"));
}

// A node that draws a rectangle with the immediate primitives from inside its render command.
class RectNode : public Node {
public:
    static RectNode* create() {
        auto* node = new RectNode();
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        _command.init(_globalZOrder, transform, flags);
        // The half offsets put the edges on pixel centres, so each one-pixel line falls on a
        // definite row or column, such as row 100 for the bottom edge.
        _command.func = [] { ccDrawRect(Vec2(100.5f, 100.5f), Vec2(200.5f, 150.5f)); };
        renderer->addCommand(&_command);
    }

private:
    // A member, because the renderer is handed its address during visit and runs it later in
    // render().
    CustomCommand _command;
};

TEST_F(DrawNodeTest, DrawRectDrawsFourWhiteEdges) {
    Node* root = Node::create();
    root->addChild(RectNode::create());
    drawFrame(root);
    // Each edge is a draw of its own with two vertices, hence 4 batches and 8 vertices.
    EXPECT_EQ(renderer()->getDrawnBatches(), 4);
    EXPECT_EQ(renderer()->getDrawnVertices(), 8);

    const cctest::RgbaImage frame = readFrame();
    // Takes y from the bottom, as GL does, and turns it into a row from the top: in a frame 320
    // high, glY 100 is row 219.
    auto pixel = [&](int x, int glY) {
        const uint8_t* p = frame.at(x, frame.height - 1 - glY);
        return std::vector<int>(p, p + 4);
    };
    const std::vector<int> white{255, 255, 255, 255};
    const std::vector<int> clear{0, 0, 0, 0};
    EXPECT_EQ(pixel(150, 100), white);  // bottom edge
    EXPECT_EQ(pixel(200, 125), white);  // right edge
    EXPECT_EQ(pixel(150, 150), white);  // top edge
    EXPECT_EQ(pixel(100, 125), white);  // left edge
    EXPECT_EQ(pixel(150, 125), clear);
    DrawPrimitives::free();
}

}  // namespace
