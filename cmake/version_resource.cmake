# The one version number, set in project() in the top CMakeLists.txt, shown
# where operators and scripts look for it: in the Windows files' properties,
# and in vellumix-version.txt in the build folder for the package script.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/vellumix-version.txt CONTENT "${PROJECT_VERSION}\n")

if(WIN32)
  enable_language(RC)
endif()

# Gives `target` a version resource naming it `file_name`, of Windows file
# type `file_type` (VFT_APP or VFT_DLL). Does nothing off Windows.
function(vellumix_add_version_resource target file_name file_type description)
  if(NOT WIN32)
    return()
  endif()
  set(VELLUMIX_RC_FILENAME "${file_name}")
  set(VELLUMIX_RC_FILETYPE "${file_type}")
  set(VELLUMIX_RC_DESCRIPTION "${description}")
  set(rc ${CMAKE_BINARY_DIR}/version/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
