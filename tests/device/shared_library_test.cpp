// Opening a library at run time: all of its functions, or the first reason
// why not.
#include "device/shared_library.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using Length = std::size_t(const char*);

TEST(SharedLibrary, FindsTheFunctionsOfALoadedLibrary) {
  SHARED_LIBRARY library("libc.so.6");
  Length* length = nullptr;
  library.Resolve("strlen", &length);
  ASSERT_TRUE(library.Loaded()) << library.Failure();
  EXPECT_EQ(library.Failure(), "");
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length("tracker"), 7u);
}

TEST(SharedLibrary, TheFirstFailureIsTheReason) {
  struct FailureCase {
    const char* file;
    std::vector<const char*> functions;
    const char* reason;      // in the failure, after "<file> could not be loaded: "
    const char* notNamed;    // a later failure, not in it
  };
  const FailureCase cases[] = {
      {"libtarvex-none.so.9", {"strlen"}, "cannot open shared object file", "strlen"},
      {"libc.so.6",
       {"strlen", "tarvex_no_such_function", "tarvex_nor_this", "strlen"},
       "undefined symbol: tarvex_no_such_function",
       "tarvex_nor_this"},
  };
  for (const FailureCase& c : cases) {
    SHARED_LIBRARY library(c.file);
    Length* found = nullptr;
    for (const char* name : c.functions) {
      found = [](const char*) -> std::size_t { return 0; };
      library.Resolve(name, &found);
    }
    const std::string& failure = library.Failure();
    EXPECT_FALSE(library.Loaded()) << c.file;
    EXPECT_EQ(failure.rfind(std::string(c.file) + " could not be loaded: ", 0), 0u) << failure;
    EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
    EXPECT_EQ(failure.find(c.notNamed), std::string::npos) << failure;
    // Nothing is handed out past a failure, not even what the library has.
    EXPECT_EQ(found, nullptr) << c.file;
  }
}

}  // namespace
