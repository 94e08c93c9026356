# The Windows release of the plug-in: a version resource in qdx_amf.dll, and the target
# `package`, which makes build/<preset>/qdx_amf-<version>-win64.zip holding the stripped DLL,
# its debug information in a file of its own (linked to it by .gnu_debuglink), the install
# note for host vendors and the licences of the runtime libraries linked into the DLL.
# Included by the top-level CMakeLists.txt after the plug-in's target exists; the names are
# those of qdx_product.cmake.

enable_language(RC)
configure_file(${CMAKE_SOURCE_DIR}/packaging/qdx_amf_version.rc.in ${CMAKE_BINARY_DIR}/qdx_amf_version.rc @ONLY)
target_sources(qdx_amf PRIVATE ${CMAKE_BINARY_DIR}/qdx_amf_version.rc)

# What the static runtime libraries are under: Debian's copyright files of the toolchain's
# packages, and the GPL that the GCC Runtime Library Exception refers to.
set(QDX_LICENCES
  gcc-runtime-libraries.txt=/usr/share/doc/gcc-mingw-w64-base/copyright
  mingw-w64-runtime-winpthreads.txt=/usr/share/doc/mingw-w64-x86-64-dev/copyright
  GPL-3.txt=/usr/share/common-licenses/GPL-3)

find_program(QDX_OBJCOPY NAMES x86_64-w64-mingw32-objcopy REQUIRED)

set(stage ${CMAKE_BINARY_DIR}/package/${QDX_PACKAGE_NAME})
configure_file(${CMAKE_SOURCE_DIR}/packaging/INSTALL.txt.in ${CMAKE_BINARY_DIR}/package/INSTALL.txt @ONLY)

set(copy_licences)
set(licence_files)
foreach(entry ${QDX_LICENCES})
  string(REPLACE "=" ";" pair ${entry})
  list(GET pair 0 name)
  list(GET pair 1 source)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "${source} is missing: the package needs it for licenses/${name}")
  endif()
  list(APPEND copy_licences COMMAND ${CMAKE_COMMAND} -E copy ${source} ${stage}/licenses/${name})
  list(APPEND licence_files ${source})
endforeach()

add_custom_command(OUTPUT ${QDX_PACKAGE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${QDX_PACKAGE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/licenses
  COMMAND ${QDX_OBJCOPY} --only-keep-debug $<TARGET_FILE:qdx_amf> ${stage}/qdx_amf.dll.debug
  # Run in the stage, where the debug file is found by the name the link records.
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage}
          ${QDX_OBJCOPY} --strip-all --add-gnu-debuglink=qdx_amf.dll.debug $<TARGET_FILE:qdx_amf> qdx_amf.dll
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/package/INSTALL.txt ${stage}/INSTALL.txt
  ${copy_licences}
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/package
          ${CMAKE_COMMAND} -E tar cf ${QDX_PACKAGE_ZIP} --format=zip ${QDX_PACKAGE_NAME}
  DEPENDS qdx_amf ${CMAKE_BINARY_DIR}/package/INSTALL.txt ${licence_files}
  COMMENT "Packaging ${QDX_PACKAGE_NAME}.zip"
  VERBATIM)
add_custom_target(package ALL DEPENDS ${QDX_PACKAGE_ZIP})
