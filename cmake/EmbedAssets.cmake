# drevane_embed_assets(TARGET <target> FOLDER <folder> NAMESPACE <ns> FUNCTION <name>
#                      [DEPENDS <files or targets>...])
#
# Compiles every file under FOLDER into TARGET as a Brotli-compressed table, defined as
# `shell_gtk::AssetTable <ns>::<name>()` (see components/shell_gtk/include/shell_gtk/assets.hpp).
# The table is written again whenever one of DEPENDS changes (the step that fills FOLDER).
function(drevane_embed_assets)
  cmake_parse_arguments(ARG "" "TARGET;FOLDER;NAMESPACE;FUNCTION" "DEPENDS" ${ARGN})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_${ARG_FUNCTION}.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND drevane-embed-assets ${ARG_FOLDER} ${source} ${ARG_NAMESPACE} ${ARG_FUNCTION}
    DEPENDS drevane-embed-assets ${ARG_DEPENDS}
    COMMENT "Embedding ${ARG_FOLDER}"
    VERBATIM)
  # Data alone: never batched with the target's code (DREVANE_UNITY_BUILD).
  set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${ARG_TARGET} PRIVATE ${source})
  target_link_libraries(${ARG_TARGET} PRIVATE shell_gtk)
endfunction()
