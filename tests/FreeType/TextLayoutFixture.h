// A fixed-advance font (DejaVu Sans Mono) and helpers that build texts from plain
// strings and print layouts as short strings, for tables of layout cases.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FontTestUtil.h"
#include "FreeType/FontInstanceFreeType.h"
#include "FreeType/Text.h"
#include "FreeType/Word.h"

namespace fonttest {

// Builds a size-10 instance of DejaVu Sans Mono and checks that 'a', 'W' and the space all advance
// by adv, so widths in tests can be given as multiples of adv.
class MonoFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        face_ = OpenDejaVu("DejaVuSansMono.ttf");
        ASSERT_NE(face_, nullptr);
        font_.reset(new freetype::CFontInstanceFreeType(face_.get(), 10, 1.0f));
        adv = font_->GetCharAdvance('a');
        ASSERT_GT(adv, 0.0f);
        ASSERT_EQ(font_->GetCharAdvance('W'), adv);
        ASSERT_EQ(font_->GetSpaceWidth(), adv);
    }

    freetype::FontInstance* Font() { return font_.get(); }

    // Decodes the UTF-8 to code points and makes a word on the fixture's font in the default
    // colour, with optional letter spacing.
    freetype::Word* MakeWord(const std::string& utf8, float letterSpacing = 0.0f) {
        const std::vector<uint32_t> cps = freetype::DecodeText(utf8);
        return new freetype::Word(Font(), cps.data(), static_cast<int>(cps.size()), Color(),
                                  letterSpacing);
    }

    // The sign flag is set only when the text starts with '-' or '+'; the trailing arguments are
    // all zero.
    freetype::Number* MakeNumber(const std::string& text) {
        const std::vector<uint32_t> cps = freetype::DecodeText(text);
        const bool sign = !text.empty() && (text[0] == '-' || text[0] == '+');
        return new freetype::Number(Font(), cps.data(), static_cast<int>(cps.size()), Color(), sign,
                                    0.0f, 0, 0);
    }

    std::vector<freetype::Glyph> Glyphs(const std::string& utf8) {
        const std::vector<uint32_t> cps = freetype::DecodeText(utf8);
        std::vector<freetype::Glyph> glyphs;
        Font()->ConvertToGlyphs(cps.data(), static_cast<int>(cps.size()), glyphs);
        return glyphs;
    }

    // The characters of glyphs; user glyphs as ' ', '\t', '-' (soft hyphen).
    std::string Chars(const freetype::Glyph* glyphs, int count) {
        static const std::string known =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,+-=";
        std::string out;
        for (int i = 0; i < count; ++i) {
            const uint32_t id = glyphs[i].index;
            if (id == freetype::USERGLYPH_SPACE) {
                out += ' ';
            } else if (id == freetype::USERGLYPH_TAB) {
                out += '\t';
            } else if (id == freetype::USERGLYPH_SHY) {
                // A soft hyphen prints as '~', as in the layout "[abc~]".
                out += '~';
            } else {
                // Other glyphs are matched by converting each character of known with the
                // fixture's font and comparing glyph indices; unmatched ones print as '?'.
                char c = '?';
                for (char k : known) {
                    uint32_t cp = static_cast<unsigned char>(k);
                    std::vector<freetype::Glyph> g;
                    Font()->ConvertToGlyphs(&cp, 1, g);
                    if (g[0].index == id) {
                        c = k;
                        break;
                    }
                }
                out += c;
            }
        }
        return out;
    }

    // "P" a paragraph mark, "[..]" a run, "O" an object, "|" a line end.
    std::string Describe(const std::vector<freetype::LayoutItem>& layout) {
        std::string out;
        for (const freetype::LayoutItem& item : layout) {
            // Items of any other kind add nothing to the string.
            switch (item.kind) {
                case freetype::LayoutItem::Paragraph:
                    out += "P";
                    break;
                case freetype::LayoutItem::Run:
                    out += "[" + Chars(item.glyphs, item.count) + "]";
                    break;
                case freetype::LayoutItem::Object:
                    out += "O";
                    break;
                case freetype::LayoutItem::LineEnd:
                    out += "|";
                    break;
            }
        }
        return out;
    }

    // Set in SetUp to the advance of 'a', which every checked glyph and the space share.
    float adv = 0.0f;

private:
    // Declared before font_, so font_ is destroyed before the face it reads from.
    std::unique_ptr<freetype::InMemFontReference> face_;
    std::unique_ptr<freetype::FontInstance> font_;
};

}  // namespace fonttest
