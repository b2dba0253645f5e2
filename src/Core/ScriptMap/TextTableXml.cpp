// The reader of XML Spreadsheet 2003 text tables.
#include "Core/TextTables.h"

#include <cstdint>
#include <vector>

#include "Core/ApplicationServices.h"
#include "Core/Log.h"
#include "File/FileMethods.h"
#include "File/Locale.h"
#include "TextTableDocument.h"
#include "Utils/Checks.h"
#include "Utils/Xml.h"

namespace LuaC {

namespace {

using textTable::Child;
using textTable::Element;
using textTable::FirstChildValue;
using textTable::Next;

// Walks the cells of a row with their column numbers: each cell takes the column
// after the previous one unless "ss:Index" names its column.
template <class Visit>
void ForEachCell(const Element* row, Visit visit) {
    // Wide enough that no hostile index makes the count overflow.
    int64_t column = 0;
    for (Element* cell = Child(row, "Cell"); cell; cell = Next(cell, "Cell")) {
        if (Xml::HasAttribute(cell, "ss:Index")) {
            column = Xml::GetIntAttribute(cell, "ss:Index");
        } else {
            ++column;
        }
        if (!visit(column, FirstChildValue(Child(cell, "Data")))) {
            return;
        }
    }
}

}  // namespace

bool ReadXmlTextTable(const std::string& file, const TextRowCallback& onRow) {
    std::vector<uint8_t> bytes;
    if (!File::ReadFile(file, bytes)) {
        Halt("File not found: " + file);
        return false;
    }
    textTable::Document doc(std::move(bytes), file);
    Element* workbook = doc.Root();
    if (!workbook || std::string(workbook->name(), workbook->name_size()) != "Workbook") {
        return false;
    }
    Element* sheet = Child(workbook, "ss:Worksheet");
    if (!sheet) {
        sheet = Child(workbook, "Worksheet");
    }
    Element* header = Child(Child(sheet, "Table"), "Row");
    if (!header) {
        return false;
    }

    const std::string& language = Core::Locale::Instance().GetLanguage();
    int64_t languageColumn = 0;
    bool languageFound = false;
    ForEachCell(header, [&](int64_t column, const std::string& text) {
        if (text == language) {
            languageColumn = column;
            languageFound = true;
        }
        return !languageFound;
    });
    if (!languageFound) {
        WriteError("Unknown language found: " + language);
        return false;
    }

    for (Element* row = Next(header, "Row"); row; row = Next(row, "Row")) {
        std::string id, text, style;
        ForEachCell(row, [&](int64_t column, const std::string& value) {
            if (column == 1) {
                id = value;
            }
            if (column == 2) {
                style = value;
            }
            if (column == languageColumn) {
                text = value;
            }
            return true;
        });
        if (!id.empty()) {
            onRow(id, text, style, std::string());
        }
    }
    // Keeps frames going during a long load; without an application it does nothing.
    Core::LoadingStep();
    return true;
}

}  // namespace LuaC
