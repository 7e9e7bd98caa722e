# The HTTPS client over libcurl, built twice from one source:
# - sentrel_http: what the shipped executable links;
# - sentrel_http_testable: the same code with SENTREL_TEST_HOOKS, which lets tests point
#   it at the loopback fake service (SENTREL_TEST_RESOLVE, SENTREL_TEST_CA_FILE).
# sentrel_core calls the client (and holds its text-level reads, cloud/http_text.cpp) but
# links neither variant: a program links sentrel_core and then exactly one of the two.
# The transport needs nothing from the core, so "core, then http" always resolves.
foreach(variant sentrel_http sentrel_http_testable)
  add_library(${variant} STATIC ${CMAKE_CURRENT_SOURCE_DIR}/cloud/http_client.cpp)
  target_include_directories(${variant} PUBLIC
    ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/generated)
  target_link_libraries(${variant} PUBLIC CURL::libcurl tl::expected
                        PRIVATE sentrel_warnings)
endforeach()
target_compile_definitions(sentrel_http_testable PRIVATE SENTREL_TEST_HOOKS)
