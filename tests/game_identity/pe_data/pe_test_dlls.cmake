# velquor_pe_test_dlls(target out_dir): builds the Windows DLLs of pe_data/ with MinGW into
# out_dir, as the custom target `target`. Sets <target>_BUILT to TRUE when the toolchain exists;
# without it the target is empty and the tests that need the DLLs skip.
function(velquor_pe_test_dlls target out_dir)
  find_program(VELQUOR_WINDRES x86_64-w64-mingw32-windres)
  find_program(VELQUOR_MINGW_GCC x86_64-w64-mingw32-gcc)
  find_program(VELQUOR_MINGW_LD64 x86_64-w64-mingw32-ld)
  find_program(VELQUOR_MINGW_LD32 i686-w64-mingw32-ld)
  if(NOT VELQUOR_WINDRES OR NOT VELQUOR_MINGW_GCC OR NOT VELQUOR_MINGW_LD64
     OR NOT VELQUOR_MINGW_LD32)
    message(WARNING "MinGW-w64 not found (scripts/install-deps.sh installs it): the PE tests on "
                    "built DLLs will skip")
    add_custom_target(${target})
    set(${target}_BUILT FALSE PARENT_SCOPE)
    return()
  endif()

  set(data ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(windres ${VELQUOR_WINDRES} --preprocessor=${VELQUOR_MINGW_GCC} --preprocessor-arg=-E
      --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED)
  set(outputs)

  # Resource-only DLLs, linked without code.
  foreach(name languages two_languages two_resources file_version_only no_identity no_version)
    add_custom_command(OUTPUT ${out_dir}/${name}.dll
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
      COMMAND ${windres} -O coff -o ${out_dir}/${name}.res.o ${data}/${name}.rc
      COMMAND ${VELQUOR_MINGW_LD64} --dll -e 0 -s -o ${out_dir}/${name}.dll ${out_dir}/${name}.res.o
      DEPENDS ${data}/${name}.rc VERBATIM)
    list(APPEND outputs ${out_dir}/${name}.dll)
  endforeach()

  # The same resource in a 32-bit (PE32) DLL.
  add_custom_command(OUTPUT ${out_dir}/languages32.dll
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${windres} -F pe-i386 -O coff -o ${out_dir}/languages32.res.o ${data}/languages.rc
    COMMAND ${VELQUOR_MINGW_LD32} --dll -e 0 -s -o ${out_dir}/languages32.dll
            ${out_dir}/languages32.res.o
    DEPENDS ${data}/languages.rc VERBATIM)
  list(APPEND outputs ${out_dir}/languages32.dll)

  # DLLs with code, as the compiler lays them out: one with a version resource, one with none.
  add_custom_command(OUTPUT ${out_dir}/module.dll
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${windres} -O coff -o ${out_dir}/module.res.o ${data}/module.rc
    COMMAND ${VELQUOR_MINGW_GCC} -shared -O2 -o ${out_dir}/module.dll ${data}/module.c
            ${out_dir}/module.res.o
    DEPENDS ${data}/module.rc ${data}/module.c VERBATIM)
  add_custom_command(OUTPUT ${out_dir}/no_resources.dll
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${VELQUOR_MINGW_GCC} -shared -O2 -s -o ${out_dir}/no_resources.dll ${data}/module.c
    DEPENDS ${data}/module.c VERBATIM)
  list(APPEND outputs ${out_dir}/module.dll ${out_dir}/no_resources.dll)

  add_custom_target(${target} DEPENDS ${outputs})
  set(${target}_BUILT TRUE PARENT_SCOPE)
endfunction()
