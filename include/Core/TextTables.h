// Readers of text tables: spreadsheets of localised texts with one row per text,
// the text's id in column 1, its style in column 2 and one column per language,
// named in the first row. Stored as XML Spreadsheet 2003 (".xml") or OpenDocument
// spreadsheets (".ods", a zip archive). Each row with an id is handed to a callback
// with the text of the current language (Core::Locale).
//
// Main thread. Depends on the virtual file system, the file helpers, the locale,
// the zip archive, rapidxml, the log and the checks.
#pragma once

#include <functional>
#include <string>

namespace LuaC {

// id, text, style, group. The group is the sheet's name in OpenDocument tables and
// empty for XML tables.
typedef std::function<void(const std::string& id, const std::string& text, const std::string& style,
                           const std::string& group)>
    TextRowCallback;

// The first worksheet of an XML Spreadsheet 2003 file. A missing file halts with
// "File not found: "; a table without the expected elements answers false, one
// whose header lacks the language logs "Unknown language found: " and answers
// false; a file that does not parse is reported and answers false.
bool ReadXmlTextTable(const std::string& file, const TextRowCallback& onRow);

// Every sheet of the OpenDocument spreadsheet named like file with the extension
// ".ods"; a sheet whose header lacks the language is skipped. Failures as above.
bool ReadOdsTextTable(const std::string& file, const TextRowCallback& onRow);

// The table that a script names: its ".ods" variant when that exists, else the file
// itself as XML when its ".xml" variant exists, else the report "File not found: ".
bool ReadTextTable(const std::string& file, const TextRowCallback& onRow);

}  // namespace LuaC
