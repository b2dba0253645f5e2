// Reading key bindings from "KeyMap.xml".
#include <gtest/gtest.h>

#include "Core/KeyMap.h"
#include "IO/VirtualFileSystem.h"
#include "Support/ReportRecorder.h"
#include "Support/TempDir.h"

namespace {

// Only elements named exactly Key bind, whatever the root element is called. The slot index is the
// character code of the key attribute, and codes of 91 and above (for example 'a' = 97, '[' = 91,
// byte 200) are dropped. An element with no key attribute binds slot 0.
TEST(KeyMap, BindsUpperCaseLettersAndDigitsBelow91) {
    Core::KeyScripts scripts;
    Core::ParseKeyMap(
        "<Keys>"
        "<Key key='Q' script='StopApplication()'/>"
        "<Key key='Z' script='z()'/>"
        "<Key key='1' script='one()'/>"
        "<Key key='a' script='ignored()'/>"     // 97: no slot
        "<Key key='[' script='ignored()'/>"     // 91: no slot
        "<Key key='\xC8' script='ignored()'/>"  // byte 200
        "<key key='W' script='wrong case'/>"    // not a Key element
        "<Binding key='E' script='other element'/>"
        "<Key script='empty key is slot 0'/>"
        "</Keys>",
        scripts);
    EXPECT_EQ(scripts['Q'], "StopApplication()");
    EXPECT_EQ(scripts['Z'], "z()");
    EXPECT_EQ(scripts['1'], "one()");
    EXPECT_EQ(scripts['W'], "");
    EXPECT_EQ(scripts['E'], "");
    EXPECT_EQ(scripts[0], "empty key is slot 0");
}

// A leading byte-order mark is accepted. A later Key for the same slot overwrites the earlier one,
// and a Key with no script sets the slot to empty.
TEST(KeyMap, LaterElementWinsAndAnElementWithoutScriptUnbinds) {
    Core::KeyScripts scripts;
    Core::ParseKeyMap(
        "\xEF\xBB\xBF<r><Key key='A' script='first'/><Key key='A' script='second'/>"
        "<Key key='B' script='b'/><Key key='B'/></r>",
        scripts);
    EXPECT_EQ(scripts['A'], "second");
    EXPECT_EQ(scripts['B'], "");
}

// Parsing is all-or-nothing: B's complete element is not applied, A's earlier binding is kept, and
// a single halt report is recorded.
TEST(KeyMap, MalformedDocumentIsReportedAndBindsNothing) {
    testsupport::ReportRecorder rec;
    Core::KeyScripts scripts;
    scripts['A'] = "kept";
    Core::ParseKeyMap("<r><Key key='B' script='b'/><Key key='C'", scripts);
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().title, "Halt occured");
    EXPECT_EQ(scripts['A'], "kept");
    EXPECT_EQ(scripts['B'], "");
}

// ReadKeyMap reads KeyMap.xml from the virtual file system's write directory. While the file is
// absent, every slot stays empty.
TEST(KeyMap, ReadsTheFileThroughTheVirtualFileSystemAndMissingIsNoError) {
    testsupport::TempDir dir;
    IO::VirtualFileSystem& vfs = IO::VirtualFileSystem::Instance();
    vfs.SetWriteDirectory(dir.Path());

    Core::KeyScripts scripts;
    Core::ReadKeyMap(scripts);
    for (const std::string& script : scripts) {
        EXPECT_EQ(script, "");
    }
    dir.Write("KeyMap.xml", "<keys><Key key='K' script='k()'/></keys>");
    Core::ReadKeyMap(scripts);
    EXPECT_EQ(scripts['K'], "k()");
}

}  // namespace
