# The fuzz build: one libFuzzer program per target, the seed writer, and the
# smoke runs that `make test` makes of every target (label "fuzz").
set(FUZZ_TARGETS command_road block_road struct_text snapshot_file model_file records fmu_state)

add_library(brimlow_fuzz_support STATIC
  fuzz/target.cpp fuzz/command_args.cpp tests/support/module_fixture.cpp tests/support/command_call.cpp
  tests/support/telemetry.cpp)
target_link_libraries(brimlow_fuzz_support PUBLIC brimlow_sim GTest::gtest)
target_compile_definitions(brimlow_fuzz_support PRIVATE BRIMLOW_MODULE="$<TARGET_FILE:Brimlow_sfun>")
add_dependencies(brimlow_fuzz_support Brimlow_sfun)

# Every fuzzer links the MAT-file and export code in, rather than loading
# them from their libraries as the command line does.
foreach(target ${FUZZ_TARGETS})
  add_executable(fuzz_${target} fuzz/${target}.cpp)
  target_compile_definitions(fuzz_${target} PRIVATE BRIMLOW_FUZZER)
  target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${target} PRIVATE brimlow_fuzz_support brimlow_mat_code brimlow_fmu_export_code)
endforeach()
# The unit's state deserializer lives in the unit binary's objects.
target_link_libraries(fuzz_fmu_state PRIVATE brimlow_fmu_objects)

# Writes the seed corpora from the project's own outputs (fuzz/make_seeds.sh).
add_executable(brimlow_fuzz_seeds fuzz/seeds.cpp fuzz/file_seeds.cpp)
target_include_directories(brimlow_fuzz_seeds PRIVATE ${MODULE_VIEW})
target_link_libraries(brimlow_fuzz_seeds PRIVATE brimlow_fuzz_support brimlow_module_objects brimlow_fmu_objects
  brimlow_mat_code brimlow_fmu_export_code)

add_custom_target(fuzzers ALL DEPENDS brimlow_fuzz_seeds)
foreach(target ${FUZZ_TARGETS})
  add_dependencies(fuzzers fuzz_${target})
endforeach()

enable_testing()
set(FUZZ_SEEDS ${CMAKE_BINARY_DIR}/fuzz/seeds)
add_test(NAME fuzz_seeds COMMAND bash ${CMAKE_SOURCE_DIR}/fuzz/make_seeds.sh $<TARGET_FILE:brimlow_fuzz_seeds> ${FUZZ_SEEDS})
set_tests_properties(fuzz_seeds PROPERTIES FIXTURES_SETUP fuzz_seeds LABELS fuzz)
foreach(target ${FUZZ_TARGETS})
  add_test(NAME fuzz_smoke_${target}
           COMMAND bash ${CMAKE_SOURCE_DIR}/fuzz/run.sh smoke ${target} $<TARGET_FILE:fuzz_${target}> ${FUZZ_SEEDS})
  set_tests_properties(fuzz_smoke_${target} PROPERTIES FIXTURES_REQUIRED fuzz_seeds LABELS fuzz)
endforeach()
