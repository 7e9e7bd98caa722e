# sentrel_test_fakes: the shared test doubles and fixtures (recording application handle,
# fake clock and runtime, fake tools, loopback fake service, temporary HOME). Built for
# the tests and for the benchmarks' stress run, which drives the whole back end with them.
find_package(GTest REQUIRED)

file(GLOB SENTREL_FAKE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(sentrel_test_fakes STATIC ${SENTREL_FAKE_SOURCES})
target_include_directories(sentrel_test_fakes PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(sentrel_test_fakes PUBLIC sentrel_core GTest::gtest OpenSSL::SSL
                      PRIVATE sentrel_warnings)
target_compile_definitions(sentrel_test_fakes PUBLIC
  SENTREL_FIXTURES_DIR="${CMAKE_CURRENT_LIST_DIR}/../fixtures")
# GCC 12 reports false -Wrestrict overlaps in inlined std::string concatenation at -O3
# (GCC bug 105329); the benchmarks build the fakes optimised.
target_compile_options(sentrel_test_fakes PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
if(TARGET sentrel_http_testable)
  target_link_libraries(sentrel_test_fakes PUBLIC sentrel_http_testable)
endif()
