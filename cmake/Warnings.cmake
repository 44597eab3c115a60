# Project code builds clean at -Wall -Wextra; third-party headers come in as system includes.
add_library(cc_warnings INTERFACE)
target_compile_options(cc_warnings INTERFACE -Wall -Wextra)

# With clang, the compiler `make test` and `make run` use, a warning fails the build, so that none comes
# back. GCC builds warn only: its warnings change more from release to release.
option(CC_WARNINGS_AS_ERRORS "Fail a clang build of project code on a warning" ON)
if(CC_WARNINGS_AS_ERRORS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(cc_warnings INTERFACE -Werror)
endif()

# GCC 12 at -O2 reports three kinds that are not faults of the code: -Wrestrict on any "text" +
# std::string&& (its own standard library's inlined copy), -Warray-bounds on a deleting destructor reached
# through a base class, and -Wsubobject-linkage on a class whose member's type is file-local, which the
# unity build's batching (cmake/Unity.cmake) makes look shared across files.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(cc_warnings INTERFACE -Wno-restrict -Wno-array-bounds -Wno-subobject-linkage)
endif()
