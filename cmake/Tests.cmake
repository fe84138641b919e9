include(GoogleTest)

# One test executable per folder of tests/: every .cpp in it, linked with the module's core.
function(gc_add_test_folder dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  get_filename_component(name ${dir} NAME)
  set(target test_${name})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE gameclient_core gc_test_support GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${target} PRIVATE GC_SOURCE_DIR="${CMAKE_SOURCE_DIR}" GC_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  # CTest runs each test in a process of its own, which hides a test that leans on another's
  # leftovers: the whole executable also runs once as one process, in a shuffled (fixed) order.
  # Its tests write the same folders as their split copies, so the label keeps the two runs apart
  # (scripts/test runs the split tests first, then these).
  add_test(NAME ${target}.WholeProcess COMMAND ${target} --gtest_shuffle --gtest_random_seed=1)
  set_tests_properties(${target}.WholeProcess PROPERTIES TIMEOUT 900 LABELS whole_process)
endfunction()
