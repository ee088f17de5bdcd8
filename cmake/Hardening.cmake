# Warnings and the platform's standard hardening, applied to one target at a time.
function(greet_harden target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wformat=2 -Werror=format-security
    -fstack-protector-strong)
  # Fortification needs the optimiser; a Debug build would only warn about it.
  target_compile_definitions(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  if(WIN32)
    # -static takes libgcc and libssp (stack protector, fortify) into greet.exe,
    # so that it needs no DLL beyond those of Windows itself.
    target_link_options(${target} PRIVATE
      -static -Wl,--dynamicbase,--nxcompat,--enable-reloc-section)
  else()
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_options(${target} PRIVATE -pie -Wl,-z,relro,-z,now,-z,noexecstack)
  endif()
endfunction()
