# Compiler settings shared by every target of the project, and the helpers that the
# plug-in, winapi and the stand-ins share (common/qdx: reference holders, the Direct3D 11
# device lock, the live-object counter), which include nothing of theirs.
add_library(qdx_options INTERFACE)
target_include_directories(qdx_options INTERFACE ${CMAKE_SOURCE_DIR}/common)
target_compile_options(qdx_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(QDX_WARNINGS_AS_ERRORS)
  target_compile_options(qdx_options INTERFACE -Werror)
endif()

# Stricter warnings for the plug-in's own code (plugin/): names that hide others,
# format strings that are not literals, casts that drop const, and, with gcc, the
# repeated conditions and suspicious logical operators it can see.
add_library(qdx_plugin_warnings INTERFACE)
target_compile_options(qdx_plugin_warnings INTERFACE -Wshadow -Wformat=2 -Wcast-qual -Wnull-dereference
                       $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond -Wlogical-op>)

# A fuzz build (fuzz/CMakeLists.txt): the plug-in's areas are compiled with coverage for
# libFuzzer and, with everything that links them, with AddressSanitizer and
# UndefinedBehaviorSanitizer (plugin/CMakeLists.txt).
option(QDX_FUZZ "Build the libFuzzer targets (clang only)" OFF)
set(QDX_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

if(QDX_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(QDX_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(WIN32)
  # Ship DLLs that need nothing a Windows machine lacks.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()
