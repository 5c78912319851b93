if(NOT TARGET tolvan_permissions)
  return()
endif()
set(access_sources ${CMAKE_CURRENT_LIST_DIR}/bench_access.cpp
  ${CMAKE_SOURCE_DIR}/framework/urlpattern/tests/allocation_counter.cpp)
add_executable(bench_access ${access_sources})
target_link_libraries(bench_access PRIVATE tolvan_permissions tolvan_endpoints benchmark::benchmark)

# The same benchmark against the libraries of an earlier checkout, already built in its build/
# folder, for before/after figures in one run (bench/access-compare).
set(TOLVAN_BENCH_BASELINE "" CACHE PATH "Source tree of an earlier checkout, built in its build/")
if(NOT TOLVAN_BENCH_BASELINE)
  return()
endif()
set(baseline_build ${TOLVAN_BENCH_BASELINE}/build)
add_executable(bench_access_baseline ${access_sources})
# Its headers come first, so the benchmark sees the earlier interfaces; the allocation counter
# comes from this tree.
target_include_directories(bench_access_baseline PRIVATE
  ${TOLVAN_BENCH_BASELINE} ${baseline_build}/generated ${CMAKE_SOURCE_DIR})
pkg_check_modules(BASELINE_DEPS REQUIRED IMPORTED_TARGET icu-uc libpcre2-8)
target_link_libraries(bench_access_baseline PRIVATE
  ${baseline_build}/config/permissions/libtolvan_permissions.a
  ${baseline_build}/framework/acl/libfw_acl.a
  ${baseline_build}/framework/urlpattern/libfw_urlpattern.a
  ${baseline_build}/framework/url/libfw_url.a
  ${baseline_build}/framework/base/libfw_base.a
  PkgConfig::BASELINE_DEPS benchmark::benchmark)
