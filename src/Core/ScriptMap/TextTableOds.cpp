// The reader of OpenDocument spreadsheet text tables.
#include "Core/TextTables.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Core/ApplicationServices.h"
#include "File/FileMethods.h"
#include "File/Locale.h"
#include "File/Path.h"
#include "TextTableDocument.h"
#include "Utils/Checks.h"
#include "Utils/Xml.h"
#include "ZipArchive.h"

namespace LuaC {

namespace {

using textTable::Child;
using textTable::Element;
using textTable::FirstChildValue;
using textTable::Next;

// More blanks than any text needs: a larger "text:c" is hostile, not a layout.
constexpr int kMaxBlanks = 4096;

std::string NameOf(const Element* e) {
    return std::string(e->name(), e->name_size());
}

// The columns a cell stands for. A count below 1 covers no column.
int64_t ColumnsOf(const Element* cell) {
    // With no attribute a cell spans one column; a cell at column 2 with "3" repeated spans
    // columns 2, 3 and 4.
    return Xml::GetIntAttributeOr(cell, "table:number-columns-repeated", 1);
}

// Half-open range: first 2 and count 3 cover columns 2 to 4 but not 5; a count of 0 covers
// nothing.
bool Covers(int64_t first, int64_t count, int64_t column) {
    return first <= column && column < first + count;
}

// The values of all child nodes of a paragraph; a "text:s" element stands for
// "text:c" blanks (one without the attribute).
std::string ParagraphText(const Element* p) {
    std::string text;
    for (const Element* node = p->first_node(); node; node = node->next_sibling()) {
        if (node->type() == rapidxml::node_element && NameOf(node) == "text:s") {
            int blanks = Xml::GetIntAttributeOr(node, "text:c", 1);
            Assert(blanks <= kMaxBlanks);
            // Clamps to 0..kMaxBlanks once the Assert has run: "-5" adds no blank and "10000" adds
            // 4096.
            blanks = std::max(0, std::min(blanks, kMaxBlanks));
            text.append(static_cast<size_t>(blanks), ' ');
        } else {
            text.append(node->value(), node->value_size());
        }
    }
    return text;
}

// Every paragraph of a cell, one line each.
std::string CellText(const Element* cell) {
    std::string text;
    for (const Element* p = Child(cell, "text:p"); p; p = Next(p, "text:p")) {
        // Puts a newline only between paragraphs, so paragraphs "a" and "b" give "a\nb" with no
        // trailing newline.
        if (p != Child(cell, "text:p")) {
            text += "\n";
        }
        text += ParagraphText(p);
    }
    return text;
}

// Unlike ParagraphText, "text:s" blanks are not expanded here; the style column is read this way.
std::string ConcatenatedValues(const Element* p) {
    std::string text;
    for (const Element* node = p->first_node(); node; node = node->next_sibling()) {
        text.append(node->value(), node->value_size());
    }
    return text;
}

// The first column of the header cell that holds the language code.
bool FindLanguageColumn(const Element* header, const std::string& language, int64_t& result) {
    // Columns are numbered from 1. Header cells "id", "style" (repeated 2) and "en" put "en" at
    // column 4; a cell whose count is 0 or less is never matched and does not move the column.
    int64_t column = 1;
    for (Element* cell = Child(header, "table:table-cell"); cell;
         cell = Next(cell, "table:table-cell")) {
        const int64_t count = ColumnsOf(cell);
        if (count > 0 && FirstChildValue(Child(cell, "text:p")) == language) {
            result = column;
            return true;
        }
        column += std::max<int64_t>(count, 0);
    }
    return false;
}

void ReadSheet(const Element* table, const std::string& language, const TextRowCallback& onRow) {
    std::string group;
    // The sheet's name becomes the group of every row in it; it stays empty when the attribute is
    // missing.
    Xml::TryGetAttribute(table, "table:name", group);

    const Element* header = Child(table, "table:table-row");
    int64_t languageColumn = 0;
    // A sheet with no header row, or no header cell for the language, adds no rows.
    if (!header || !FindLanguageColumn(header, language, languageColumn)) {
        return;
    }

    for (Element* row = Next(header, "table:table-row"); row; row = Next(row, "table:table-row")) {
        std::string id, text, style;
        int64_t column = 1;
        for (Element* cell = Child(row, "table:table-cell"); cell;
             cell = Next(cell, "table:table-cell")) {
            const int64_t count = std::max<int64_t>(ColumnsOf(cell), 0);
            const Element* p = Child(cell, "text:p");
            // A cell with no text still moves the column on, so the cells after it keep their
            // places.
            if (p && p->first_node()) {
                if (Covers(column, count, 1)) {
                    id = FirstChildValue(p);
                }
                if (Covers(column, count, 2)) {
                    style = ConcatenatedValues(p);
                }
                // A language column of 1 or 2 gives no text, since those columns hold the id and
                // the style. The break ignores every cell after the one holding the text.
                if (languageColumn != 1 && languageColumn != 2 &&
                    Covers(column, count, languageColumn)) {
                    text = CellText(cell);
                    break;
                }
            }
            column += count;
        }
        // Rows without an id are skipped.
        if (!id.empty()) {
            onRow(id, text, style, group);
        }
    }
}

}  // namespace

bool ReadOdsTextTable(const std::string& file, const TextRowCallback& onRow) {
    // Whatever extension file has, the ".ods" file beside it is the one opened.
    const std::string archiveName = Path::RemoveExtension(file) + ".ods";
    IO::StreamPtr stream = File::OpenFile(archiveName, true, false);
    if (!stream) {
        Halt("File not found: " + file);
        return false;
    }
    std::vector<uint8_t> bytes;
    {
        // The archive is destroyed at the end of this block, before the content is parsed.
        ZipArchive archive(stream);
        archive.ReadFile("content.xml", bytes);
    }
    textTable::Document doc(std::move(bytes), archiveName);
    Element* content = doc.Root();
    // Returns false when the root is not "office:document-content", including when parsing failed
    // and there is no root.
    if (!content || NameOf(content) != "office:document-content") {
        return false;
    }
    Element* spreadsheet = Child(Child(content, "office:body"), "office:spreadsheet");
    if (!spreadsheet) {
        return false;
    }
    const std::string& language = Core::Locale::Instance().GetLanguage();
    for (Element* table = Child(spreadsheet, "table:table"); table;
         table = Next(table, "table:table")) {
        ReadSheet(table, language, onRow);
    }
    // Keeps frames going during a long load; without an application it does nothing.
    Core::LoadingStep();
    // Returns true even when no sheet had a column for the language.
    return true;
}

}  // namespace LuaC
