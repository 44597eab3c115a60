/*
 * Records drawing calls so that a test can check what a tool drew without rendering anything. Each
 * drawing override passes its name and numbers to add, which appends a Call to calls in the order
 * made. The setters only store a value for the getters and for later records, so the tool colour
 * must be set before the drawing call that should carry it. Texture pointers are dropped, and
 * begin, end and the fading ink switch leave no trace.
 */
#pragma once

#include <string>
#include <vector>

#include "game/view/canvas/IDrawingSurface.h"

class KDTexture;

// A drawing surface that keeps the calls the tools make on it.
class FakeDrawingSurface : public IDrawingSurface {
public:
    struct Call {
        std::string op;
        float x = 0;
        float y = 0;
        float w = 0;
        float h = 0;
        unsigned colour = 0;
    };

    std::vector<Call> calls;
    unsigned toolColour = 0;
    unsigned clearColour = 0xFFFF;
    float toolSize = 10;
    bool highlighter = false;

    std::vector<Call> only(const std::string& op) const {
        std::vector<Call> out;
        for (const Call& c : calls) {
            if (c.op == op) out.push_back(c);
        }
        return out;
    }

    void moveTo(float x, float y) override { add("moveTo", x, y); }
    void lineTo(float x, float y) override { add("lineTo", x, y); }
    void lineToTextureFill(float x, float y, KDTexture*) override { add("lineToTextureFill", x, y); }
    void drawCircle(float x, float y) override { add("drawCircle", x, y); }
    // The radius is kept as a width and height: r = 5 records w = 10 and h = 10. The overload
    // without a radius records 0 for both.
    void drawCircle(float x, float y, float r) override { add("drawCircle", x, y, 2 * r, 2 * r); }
    void drawCircleTextureFill(float x, float y, KDTexture*) override { add("drawCircleTextureFill", x, y); }
    void drawCircleTextureFill(float x, float y, float, KDTexture*) override {
        add("drawCircleTextureFill", x, y);
    }
    void drawRect(float x, float y, float w, float h) override { add("drawRect", x, y, w, h); }
    void clear(unsigned colour) override {
        clearColour = colour;
        add("clear", 0, 0, 0, 0, colour);
    }
    void flush() override { add("flush", 0, 0); }
    void drawTexture(KDTexture*, float x, float y, float w, float h, bool, float) override {
        add("drawTexture", x, y, w, h);
    }
    void begin() override {}
    void end() override {}
    void setToolColor(unsigned colour) override { toolColour = colour; }
    unsigned getToolColor() override { return toolColour; }
    void setToolSize(float size) override { toolSize = size; }
    float getToolSize() override { return toolSize; }
    void highlighterModeEnabled(bool enabled) override { highlighter = enabled; }
    unsigned getClearColor() override { return clearColour; }
    float getWidth() override { return 320; }
    float getHeight() override { return 333; }
    float getPenLocationX() override { return 0; }
    float getPenLocationY() override { return 0; }
    void fadingInkModeEnabled(bool) override {}
    void reInitDrawingBrushes() override {}
    void isInteractive(bool) override {}

private:
    void add(const char* op, float x, float y, float w = 0, float h = 0, unsigned colour = 0) {
        // A colour of 0 counts as not given, and the tool colour of that moment is copied in.
        // After setToolColor(5) a lineTo records 5, and a later setToolColor leaves that record as
        // it was.
        calls.push_back(Call{op, x, y, w, h, colour == 0 ? toolColour : colour});
    }
};
