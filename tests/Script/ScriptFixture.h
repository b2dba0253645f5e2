// Shared set-up of the scripting tests: one real Lua state with the main Lua API,
// a scratch folder mounted in the virtual file system for script files, and a log
// sink that keeps the lines written.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

struct lua_State;

namespace scripttest {

// Creates the Lua state and registers the main Lua API once per test executable.
lua_State* Lua();

// Writes a file below the scratch folder that the virtual file system reads.
void WriteScript(const std::string& path, const std::string& text);
// The absolute path of a file below the scratch folder, whose folder is created.
std::string ScratchPath(const std::string& path);

// Lines logged since the last ClearLog.
std::vector<std::string> LogLines();
bool Logged(const std::string& text);
void ClearLog();

// Runs code in the main state and reads a global afterwards.
void RunLua(const std::string& code);
std::string GlobalString(const std::string& name);
double GlobalNumber(const std::string& name);
bool GlobalIsNil(const std::string& name);

class ScriptTest : public testing::Test {
protected:
    void SetUp() override;
};

}  // namespace scripttest
