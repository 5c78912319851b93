# sub_build_depends_on(<external project> <folders of the sub-build...>)
# A second build of this tree (ExternalProject) runs its build step again only when a source file
# it may read changed: one under the top folders of its folders (framework/, config/, ...), tools/
# (the build-time generators), cmake/ or the top CMakeLists.txt. So a build with nothing changed
# does not step into it. Files added or removed there reconfigure this build, which takes them in.
include(ExternalProject)

function(sub_build_depends_on project)
  set(patterns ${CMAKE_SOURCE_DIR}/CMakeLists.txt ${CMAKE_SOURCE_DIR}/cmake/*
               ${CMAKE_SOURCE_DIR}/tools/*)
  set(roots "")
  foreach(folder IN LISTS ARGN)
    string(REGEX REPLACE "/.*" "" root "${folder}")
    list(APPEND roots ${root})
  endforeach()
  list(REMOVE_DUPLICATES roots)
  foreach(root IN LISTS roots)
    list(APPEND patterns ${CMAKE_SOURCE_DIR}/${root}/*)
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS LIST_DIRECTORIES false ${patterns})
  ExternalProject_Add_StepDependencies(${project} build ${sources})
endfunction()
