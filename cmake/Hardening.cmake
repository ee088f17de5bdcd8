# Warnings and the platform's standard hardening, applied to one target at a time.

option(GREET_STATIC "On Linux, link greet as a static PIE rather than against the shared C library" ON)

# greet_harden(TARGET [DYNAMIC]): DYNAMIC links against the shared C library
# whatever GREET_STATIC says.
function(greet_harden target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "DYNAMIC" "" "")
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
    # A static PIE skips the dynamic loader's work at every start, and still
    # loads at a random address.
    if(GREET_STATIC AND NOT arg_DYNAMIC)
      target_link_options(${target} PRIVATE -static-pie)
    else()
      target_link_options(${target} PRIVATE -pie)
    endif()
    target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now,-z,noexecstack)
  endif()
endfunction()
