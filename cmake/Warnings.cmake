# Project code builds clean at -Wall -Wextra; third-party headers come in as system includes.
add_library(cc_warnings INTERFACE)
target_compile_options(cc_warnings INTERFACE -Wall -Wextra)
