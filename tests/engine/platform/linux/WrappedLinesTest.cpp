#include "platform/linux/WrappedLines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../FileUtilsTestSupport.h"
#include "support/TestFonts.h"

using namespace cocos2d;

namespace {

// Every character of this font at 20 px is 12 px wide, so a 120 px wrap width holds ten characters.
constexpr const char* kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const WrappedLines::Style kTenCharacters{kMono, 20, 120};

// Replaces `erase` bytes at `at` (npos: the end, the erased bytes counted back from it) by `insert`.
struct Edit {
    size_t at;
    size_t erase;
    std::string insert;
};
constexpr size_t kEnd = std::string::npos;

Edit type(const std::string& text) {
    return {kEnd, 0, text};
}
Edit backspace(size_t bytes = 1) {
    return {kEnd, bytes, ""};
}

std::string applied(std::string text, const Edit& edit) {
    const size_t at = edit.at == kEnd ? text.size() - edit.erase : edit.at;
    return text.replace(at, edit.erase, edit.insert);
}

// Every line, '|' after each.
std::string allLines(const WrappedLines& lines) {
    std::string joined;
    for (size_t i = 0; i < lines.lineCount(); ++i) joined += lines.lines(i, 1) + "|";
    return joined;
}

struct EditCase {
    const char* name;
    std::string start;
    std::vector<Edit> edits;
    const char* finalLines;
};

void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.name;
}

// Texts edited the way a field is: keys at the end, and a delegate setting the whole text with a
// change anywhere. The kept lines must be those of laying the edited text out from nothing.
class WrappedLinesTest : public cctest::FileUtilsTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(WrappedLinesTest, KeptLinesEqualAFreshLayoutAfterEveryEdit) {
    const EditCase& c = GetParam();
    WrappedLines kept;
    std::string text = c.start;
    kept.update(text, kTenCharacters);
    for (size_t step = 0; step < c.edits.size(); ++step) {
        text = applied(text, c.edits[step]);
        kept.update(text, kTenCharacters);
        WrappedLines fresh;
        fresh.update(text, kTenCharacters);
        ASSERT_EQ(allLines(kept), allLines(fresh)) << "after edit " << step << ", text \"" << text << "\"";
    }
    EXPECT_EQ(allLines(kept), c.finalLines);
}

std::vector<Edit> typed(const std::string& text) {
    std::vector<Edit> edits;
    for (char ch : text) edits.push_back(type(std::string(1, ch)));
    return edits;
}
std::vector<Edit> backspaces(int count) {
    return std::vector<Edit>(static_cast<size_t>(count), backspace());
}

const EditCase kEdits[] = {
    {"TypingAtTheEnd", "", typed("the quick brown fox jumps"), "the quick |brown fox |jumps|"},
    {"BackspaceAcrossALineBreak", "abc\ndef\n", backspaces(5), "abc|"},
    {"BackspaceAcrossAWrap", "aaaa bbbbbbbbbbbbbbb", backspaces(10), "aaaa bbbbb|"},
    {"ALongWordCutShortAtOnce", "aaaa " + std::string(25, 'b'), {backspace(20)}, "aaaa bbbbb|"},
    {"AWordGrowingPastTheWidthWraps", "one two th", typed("reeeeeeeee"), "one two |threeeeeee|ee|"},
    {"AWordShrinkingJoinsThePreviousLine", "one two threeeeeeeeeeeeee", backspaces(16), "one two t|"},
    {"SpacesPastTheWidthAreCut", "abcdefghi", typed("      x"), "abcdefghi |     x|"},
    {"APasteInTheMiddle",
     "first line\nsecond line of text",
     {{6, 0, "PASTED WORDS "}, {0, 1, ""}, {11, 4, "and"}},
     "irst |PASTEDandD|S line|second |line of |text|"},
    {"AnEditInAnEarlierParagraph",
     "aaa bbb ccc\nddd eee fff\nggg",
     {{4, 3, "bbbbbbbbbbbb"}},
     "aaa |bbbbbbbbbb|bb ccc|ddd eee |fff|ggg|"},
    {"CharactersOfSeveralBytes",
     "h\xC3\xA9llo w\xC3\xB6rld",
     {type("\xE2\x82\xAC\xE2\x82\xAC"), backspace(3), type(" \xF0\x9F\x98\x80")},
     "h\xC3\xA9llo |w\xC3\xB6rld\xE2\x82\xAC \xF0\x9F\x98\x80|"},
    {"EmptiedAndFilledAgain", "ab cd", {backspace(5), type("x"), type("\n"), type("y")}, "x|y|"},
};

INSTANTIATE_TEST_SUITE_P(Edits, WrappedLinesTest, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Letters of very different widths, spaces and line breaks, edited anywhere at random (fixed seed)
// in a narrow box of a proportional font: words are cut, join the line before and split again.
TEST_F(WrappedLinesTest, RandomEditsKeepTheLinesOfAFreshLayout) {
    const WrappedLines::Style narrow{cctest::kDejaVuSans, 20, 70};
    const std::string alphabet = "iiilWWWmm  \n.";
    std::mt19937 random(31);
    const auto pick = [&random](size_t below) { return static_cast<size_t>(random() % below); };
    std::string text = "iWi WWW lili mmmmmmmm\nW i";
    WrappedLines kept;
    kept.update(text, narrow);
    for (int step = 0; step < 600; ++step) {
        const size_t at = pick(text.size() + 1);
        const size_t erase = std::min(pick(4), text.size() - at);
        std::string insert;
        for (size_t n = pick(6); n > 0; --n) insert += alphabet[pick(alphabet.size())];
        text.replace(at, erase, insert);
        kept.update(text, narrow);
        WrappedLines fresh;
        fresh.update(text, narrow);
        ASSERT_EQ(allLines(kept), allLines(fresh)) << "after edit " << step << ", text \"" << text << "\"";
    }
}

}  // namespace
