// The checks over a small table and tree of their own: what each kind of rule
// catches, how it names it, what an exception lets be, and the entries of a table
// that say more than the tree does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayerRules.h"

namespace {

using layers::LayerTable;

// The order of these two in the table's layers list ranks them, so the messages call the low layer
// layer 1 and the high layer layer 2.
const char* const kLow = "the low layer";
const char* const kHigh = "the high layer";

// Rows map a path prefix or a whole file path to a layer and a part. Ties let one file include
// something of a higher layer. Bans forbid parts to include other parts.
LayerTable SmallTable() {
    LayerTable table;
    table.folders = {"include/", "src/"};
    // The empty include path stands for the tree's root. Quoted names are looked up beside the
    // including file before these paths.
    table.includePaths = {"include/", ""};
    table.layers = {kLow, kHigh};
    // "src/Low/" and "src/Low/Both.cpp" both match Both.cpp, which gives the more-than-one-row
    // violation. "src/Gone/" matches no file of the test tree, so it is reported as unused.
    table.rows = {{"src/Low/", kLow, "low"},    {"src/Low/Both.cpp", kLow, "low"},
                  {"src/Side/", kLow, "side"},  {"include/High/", kHigh, "high"},
                  {"src/High/", kHigh, "high"}, {"src/Gone/", kHigh, "high"}};
    // The first tie covers Allowed.cpp's include of "High/App.h", so that file has no violation.
    // The second names a file the tree lacks, so it is reported as unused.
    table.ties = {{"src/Low/Allowed.cpp", "include/High/App.h", "it must"},
                  {"src/Low/Gone.cpp", "include/High/", "no more"}};
    // Bad.cpp's include of Side.h breaks this ban. Side.h including Fine.h breaks nothing: both
    // parts are in the low layer, and no ban runs that way.
    table.bans = {{"low includes nothing of side", {"low"}, {"side"}, {}}};
    return table;
}

// The first rule is broken by an include name under X11/, the second by the word highInstance,
// anywhere under src/ except src/High/. Fine.h's highInstanceCount is not reported, so a longer
// word that only starts with highInstance does not count.
const std::vector<layers::TextRule> kTextRules = {
    {"no X11", {"src/"}, {"src/High/"}, {"X11/"}, {}, {}},
    {"only High reads highInstance", {"src/"}, {"src/High/"}, {}, {"highInstance"}, {}},
};

// Each violation becomes its text, so one EXPECT_EQ checks every message, its wording and its
// order.
std::vector<std::string> Described(const std::vector<layers::Violation>& violations) {
    std::vector<std::string> described;
    for (const layers::Violation& violation : violations) {
        described.push_back(violation.Describe());
    }
    return described;
}

TEST(LayerRules, EachViolationIsNamedWithItsFileLineAndRule) {
    const layers::SourceTree tree = layers::SourceTree::FromText({
        {"include/High/App.h", "#pragma once\n"},
        {"src/High/App.cpp",
         "#include \"High/App.h\"\n#include \"../Low/Fine.h\"\nvoid* p = highInstance;\n"},
        {"src/Low/Fine.h", "#include <vector>\nint highInstanceCount;\n"},
        {"src/Low/Bad.cpp",
         "// reaches up\n#include \"Fine.h\"\n  #  include \"High/App.h\"\n"
         "#include <X11/Xlib.h>\nint n = High::highInstance->Count();\n"
         "#include \"../Side/Side.h\"\n"},
        {"src/Low/Allowed.cpp", "#include \"High/App.h\"\n"},
        {"src/Low/Both.cpp", ""},
        {"src/Side/Side.h", "#include \"../Low/Fine.h\"\n"},
        {"src/Stray/New.cpp", "#include \"High/App.h\"\n"},
        {"docs/notes.md", "#include \"High/App.h\"\n"},
    });
    const LayerTable table = SmallTable();
    // The table must be valid first; otherwise the violations below would be checked against a
    // faulty table.
    ASSERT_EQ(layers::CheckTable(table), std::vector<std::string>{});

    const std::string oneRow = ", but: every file is in exactly one row of the layer table";
    // The messages come in path order ("Bad" before "Both" before "Stray"), and by line within a
    // file. Line-based violations name the include or word and the rule it breaks. Row faults name
    // the file alone.
    EXPECT_EQ(Described(layers::FindViolations(tree, table, kTextRules)),
              (std::vector<std::string>{
                  "src/Low/Bad.cpp:3: includes \"High/App.h\", but: a file includes only its "
                  "own and lower layers, and layer 1 (the low layer) is below layer 2 (the "
                  "high layer)",
                  "src/Low/Bad.cpp:4: includes <X11/Xlib.h>, but: no X11",
                  "src/Low/Bad.cpp:5: uses highInstance, but: only High reads highInstance",
                  "src/Low/Bad.cpp:6: includes \"../Side/Side.h\", but: low includes nothing "
                  "of side",
                  "src/Low/Both.cpp: matches more than one row: \"src/Low/\", "
                  "\"src/Low/Both.cpp\"" +
                      oneRow,
                  "src/Stray/New.cpp: matches no row" + oneRow,
              }));

    // Only entries that nothing in the tree used are listed. The Allowed.cpp tie and the rows that
    // match files are missing from the list.
    EXPECT_EQ(layers::FindUnusedEntries(tree, table, kTextRules),
              (std::vector<std::string>{
                  "row \"src/Gone/\" (the high layer) matches no file",
                  "src/Low/Gone.cpp may include include/High/ (a tie to a higher layer)"}));
}

// Each entry pushed below adds exactly one message, and CheckTable lists them with the row faults
// before the ban faults.
TEST(LayerRules, AFaultyTableIsNamed) {
    LayerTable table = SmallTable();
    table.rows.push_back({"src/Odd/", "the middle layer", "odd"});
    // "side" is already a low-layer part through "src/Side/", so giving it to the high layer puts
    // one part in two layers.
    table.rows.push_back({"src/Split/", kHigh, "side"});
    table.bans.push_back({"low includes nothing of ghosts", {"low"}, {"ghost"}, {}});
    // The ranking already keeps low from including high, so this ban adds nothing and is named.
    table.bans.push_back({"low includes nothing of high", {"low"}, {"high"}, {}});
    // Parts from two layers in one ban are refused, even with nothing forbidden.
    table.bans.push_back({"low and high apart", {"low", "high"}, {}, {}});
    EXPECT_EQ(layers::CheckTable(table),
              (std::vector<std::string>{
                  "row \"src/Odd/\" names no layer of the table: the middle layer",
                  "the part side lies in two layers: the low layer, and the high layer (row "
                  "\"src/Split/\")",
                  "ban \"low includes nothing of ghosts\" names a part no row has: ghost",
                  "ban \"low includes nothing of high\" forbids high, which the ranking already "
                  "keeps out",
                  "ban \"low and high apart\" covers parts of two layers",
              }));
}

// One layer in levels: Bottom; Left and Right apart; Top. A header of Bottom is
// confined to Bottom and to Top's source.
LayerTable OrderedTable() {
    // Levels are listed bottom first: bottom is level 1, left and right are level 2, top is level
    // 3. The order's third member lets single files include higher levels. A confinement names a
    // header and the path prefixes or files that alone may include it.
    LayerTable table;
    table.folders = {"src/"};
    table.includePaths = {"src/"};
    table.layers = {kLow};
    table.rows = {{"src/Bottom/", kLow, "bottom"},
                  {"src/Left/", kLow, "left"},
                  {"src/Right/", kLow, "right"},
                  {"src/Top/", kLow, "top"}};
    table.orders = {{kLow,
                     {{"bottom"}, {"left", "right"}, {"top"}},
                     {{"src/Bottom/Allowed.cpp", "src/Top/", "it must"},
                      {"src/Bottom/Gone.cpp", "src/Top/", "no more"}}}};
    table.confinements = {{"only Bottom and Top.cpp include Private.h",
                           "src/Bottom/Private.h",
                           {"src/Bottom/", "src/Top/Top.cpp", "src/Top/Gone.cpp"}}};
    return table;
}

TEST(LayerRules, AnOrderKeepsEachPartToLowerLevelsAndTheConfinedHeaderToItsIncluders) {
    // B.cpp's Private.h include is allowed by the confinement, but its Left/L.h include reaches up
    // a level. Allowed.cpp's include of Top/T.h is covered by the order's first exception. L.cpp
    // breaks three rules: Right is on its own level, Top is higher, and Private.h is confined.
    // Other.cpp is not a listed includer.
    const layers::SourceTree tree = layers::SourceTree::FromText({
        {"src/Bottom/B.h", ""},
        {"src/Bottom/B.cpp", "#include \"B.h\"\n#include \"Private.h\"\n#include \"Left/L.h\"\n"},
        {"src/Bottom/Allowed.cpp", "#include \"Top/T.h\"\n"},
        {"src/Bottom/Private.h", ""},
        {"src/Left/L.h", "#include \"Bottom/B.h\"\n"},
        {"src/Left/L.cpp",
         "#include \"L.h\"\n#include \"Right/R.h\"\n#include \"Top/T.h\"\n"
         "#include \"Bottom/Private.h\"\n"},
        {"src/Right/R.h", ""},
        {"src/Top/T.h", "#include \"Left/L.h\"\n#include \"Right/R.h\"\n"},
        {"src/Top/Top.cpp", "#include \"T.h\"\n#include \"Bottom/Private.h\"\n"},
        {"src/Top/Other.cpp", "#include \"Bottom/Private.h\"\n"},
    });
    const LayerTable table = OrderedTable();
    ASSERT_EQ(layers::CheckTable(table), std::vector<std::string>{});

    // The shared text of every order message. Each message then names both parts with their
    // levels.
    const std::string order =
        ", but: within the low layer, a part includes only itself and the parts of lower "
        "levels, so ";
    const std::string confined = ", but: only Bottom and Top.cpp include Private.h";
    // No text rules are given, so only the order and the confinement can be broken.
    EXPECT_EQ(Described(layers::FindViolations(tree, table, {})),
              (std::vector<std::string>{
                  "src/Bottom/B.cpp:3: includes \"Left/L.h\"" + order +
                      "bottom (level 1) may include nothing of left (level 2)",
                  "src/Left/L.cpp:2: includes \"Right/R.h\"" + order +
                      "left (level 2) may include nothing of right (level 2)",
                  "src/Left/L.cpp:3: includes \"Top/T.h\"" + order +
                      "left (level 2) may include nothing of top (level 3)",
                  "src/Left/L.cpp:4: includes \"Bottom/Private.h\"" + confined,
                  "src/Top/Other.cpp:1: includes \"Bottom/Private.h\"" + confined,
              }));

    // Both unused entries name a file the tree does not have: an order exception and a listed
    // includer of the confined header.
    EXPECT_EQ(layers::FindUnusedEntries(tree, table, {}),
              (std::vector<std::string>{
                  "src/Bottom/Gone.cpp may include src/Top/ (the order of the low layer)",
                  "includer \"src/Top/Gone.cpp\" of \"src/Bottom/Private.h\" matches no file"}));
}

// Each change below yields one message, in the expected order, except the second high order, which
// is named only once.
TEST(LayerRules, AFaultyOrderIsNamed) {
    LayerTable table = OrderedTable();
    table.layers.push_back(kHigh);
    table.rows.push_back({"src/High/", kHigh, "high"});
    // side is a low-layer part that no level names.
    table.rows.push_back({"src/Side/", kLow, "side"});
    // levels[2] is the top level. Adding "left" there puts left on both level 2 and level 3.
    table.orders[0].levels[2].push_back("left");
    // "high" is a part of the high layer, so the low layer's order may not name it.
    table.orders[0].levels[2].push_back("high");
    table.orders.push_back({kHigh, {{"high"}}, {}});
    table.orders.push_back({kHigh, {{"high"}}, {}});
    table.orders.push_back({"the middle layer", {}, {}});
    // The order lets top include bottom, so the first ban is not redundant. Bottom including top
    // is already kept out, so the second is named.
    table.bans = {{"top includes nothing of bottom", {"top"}, {"bottom"}, {}},
                  {"bottom includes nothing of top", {"bottom"}, {"top"}, {}}};
    EXPECT_EQ(layers::CheckTable(table),
              (std::vector<std::string>{
                  "the order of the low layer has the part left on two levels",
                  "the order of the low layer names a part the layer has not: high",
                  "the order of the low layer has the part side on no level",
                  "the high layer has more than one order",
                  "the order of the middle layer names no layer of the table",
                  "ban \"bottom includes nothing of top\" forbids bottom to include top, which "
                  "the order already keeps out",
              }));
}

}  // namespace
