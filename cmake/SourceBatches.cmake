# drevane_batch_sources(<folder>): with DREVANE_UNITY_BUILD, compiles the C++ sources of every
# library and program defined under <folder> in batches of eight, each batch one translation unit
# (CMake's unity build). The sources of one target include the same heavy headers (nlohmann-json,
# spdlog and fmt, GoogleTest and GoogleMock) and instantiate the same templates: batched, these are
# compiled once per batch, which halves a whole build's time. Hence the sources of one target must
# not define the same name twice at namespace scope, in an anonymous namespace included; a source
# that cannot share a batch (generated data, a system header's global macros) is marked
# SKIP_UNITY_BUILD_INCLUSION. A target of one source keeps its own. Call it once, after every
# folder is added.
function(drevane_batch_sources folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count GREATER 1)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS folders)
    drevane_batch_sources(${subfolder})
  endforeach()
endfunction()
