# The test build links a few dozen large sanitizer programs; lld links them several times faster than
# the system linker, so it is used wherever it is installed (tools/install-deps.sh installs it).
find_program(CC_LLD ld.lld)
if(CC_LLD)
  add_link_options(-fuse-ld=lld)
endif()
