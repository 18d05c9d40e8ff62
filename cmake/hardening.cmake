# The hardening Debian builds its packages with (dpkg-buildflags with hardening=+all; Debian 12's
# compiler makes PIE by default, and Debian 13's flags add the control-flow protection): stack
# protector, fortified libc calls, format checks, control-flow protection where the compiler has
# it, a read-only relocation table bound at start, and a position-independent program. Every
# program of the build gets them, the game and its pack builder among them (the Debian packages
# are made from this build).
#
# The sanitizer and fuzz builds keep their own instrumentation instead: fortified calls would stand
# in front of the calls AddressSanitizer intercepts, and those builds are never shipped.
option(PITCHQUIZ_HARDENING "Build with Debian's hardening flags (not with the sanitizers)" ON)
if(NOT PITCHQUIZ_HARDENING OR PITCHQUIZ_ASAN OR PITCHQUIZ_TSAN OR PITCHQUIZ_FUZZ)
  return()
endif()
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# x86's CET (-fcf-protection) or Arm's branch protection, whichever the compiler has for the target.
check_cxx_compiler_flag(-fcf-protection PQ_HAS_CF_PROTECTION)
check_cxx_compiler_flag(-mbranch-protection=standard PQ_HAS_BRANCH_PROTECTION)
if(PQ_HAS_CF_PROTECTION)
  add_compile_options(-fcf-protection)
elseif(PQ_HAS_BRANCH_PROTECTION)
  add_compile_options(-mbranch-protection=standard)
endif()

# _FORTIFY_SOURCE works only where the code is optimised (glibc warns otherwise, and warnings are
# errors here): in the optimised build types, and not in a target that asks for -O0 (the test
# programs' own files; the game's code they link is optimised and fortified).
add_compile_definitions(
  "$<$<AND:$<CONFIG:Release,RelWithDebInfo,MinSizeRel>,$<NOT:$<IN_LIST:-O0,$<TARGET_PROPERTY:COMPILE_OPTIONS>>>>:_FORTIFY_SOURCE=2>")

add_link_options(LINKER:-z,relro LINKER:-z,now)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)  # -fPIE for the code, -pie for the programs (policy CMP0083)
