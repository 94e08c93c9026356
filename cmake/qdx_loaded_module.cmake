# qdx_loaded_module(TARGET FILE_NAME SUFFIX): a shared library that programs load by its file
# name, as Windows loads a DLL (the plug-in and the stand-ins of the system's DLLs). It is
# named exactly FILE_NAME + SUFFIX (no lib prefix; the suffix as the loader asks for it, .dll
# or .DLL) and exports only what its code marks. On Linux every symbol must resolve when it
# is linked (not in the fuzz build, whose sanitizer runtime comes with the program that loads
# it), and it finds the modules it needs in its own folder, where they all land.
function(qdx_loaded_module target file_name suffix)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${file_name} SUFFIX ${suffix}
                                             CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(NOT QDX_WINDOWS_BUILD)
    if(NOT QDX_FUZZ)
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
    set_target_properties(${target} PROPERTIES BUILD_RPATH "$ORIGIN")
  endif()
endfunction()
