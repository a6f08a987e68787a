// A shared library opened at run time, for outputs that most runs never
// use: linked in, its mapping and relocations would cost every start.
#pragma once

#include <string>

class SHARED_LIBRARY {
 public:
  // Opens file with every symbol bound at once. The library stays for the
  // rest of the process, even after this object goes: what it set up for
  // itself (a configuration, a cache) still points into it.
  explicit SHARED_LIBRARY(const char* file);

  // Sets *function to the named function of the library, or to null. A
  // function that is missing fails the library as a whole, so a caller
  // resolves its whole table and asks Loaded once.
  template <class FUNCTION>
  void Resolve(const char* name, FUNCTION** function) {
    *function = reinterpret_cast<FUNCTION*>(Find(name));
  }

  bool Loaded() const { return failure_.empty(); }
  // "<file> could not be loaded: <the loader's reason>" for the first thing
  // that went wrong; empty while everything was found.
  const std::string& Failure() const { return failure_; }

 private:
  void* Find(const char* name);
  void Fail(const char* reason);

  std::string file_;
  void* handle_ = nullptr;
  std::string failure_;
};
