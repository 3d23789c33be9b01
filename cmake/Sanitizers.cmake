# Sanitized and fuzzing builds, each in a build folder of its own (see README):
#   KELMO_SANITIZE=ON  every target with AddressSanitizer and UndefinedBehaviorSanitizer; any report
#                      stops the program
#   KELMO_FUZZ=ON      the same, with libFuzzer's coverage in every target and the targets of fuzz/;
#                      needs a compiler with libFuzzer (clang)
option(KELMO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KELMO_FUZZ "Build the libFuzzer targets of fuzz/ (clang), with the sanitizers" OFF)

set(KELMO_FUZZ_TARGETS OFF)
if(KELMO_FUZZ)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer)
  check_cxx_source_compiles([[
    #include <cstddef>
    #include <cstdint>
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
  ]] KELMO_HAS_LIBFUZZER)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(KELMO_HAS_LIBFUZZER)
    set(KELMO_FUZZ_TARGETS ON)
  else()
    message(WARNING "${CMAKE_CXX_COMPILER_ID} has no libFuzzer (-fsanitize=fuzzer): the fuzz targets are not "
                    "built. Configure with clang (Debian: clang, libclang-rt-14-dev).")
  endif()
endif()

if(KELMO_SANITIZE OR KELMO_FUZZ_TARGETS)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(KELMO_FUZZ_TARGETS)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
