# Compiler settings shared by every target of the project.
add_library(qdx_options INTERFACE)
target_compile_options(qdx_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(QDX_WARNINGS_AS_ERRORS)
  target_compile_options(qdx_options INTERFACE -Werror)
endif()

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
