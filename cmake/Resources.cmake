# Windows resources of the program: icon, application manifest and version
# block. The icon is drawn from res/quorvex.svg at build time.

find_program(QUORVEX_PYTHON3 NAMES python3 python REQUIRED)
find_program(QUORVEX_RSVG_CONVERT rsvg-convert REQUIRED)

function(quorvex_add_resources target)
  set(res ${PROJECT_SOURCE_DIR}/res)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/res)
  add_custom_command(
    OUTPUT ${out}/quorvex.ico
    COMMAND ${QUORVEX_PYTHON3} ${PROJECT_SOURCE_DIR}/scripts/make-ico.py
            --rsvg ${QUORVEX_RSVG_CONVERT} ${res}/quorvex.svg ${out}/quorvex.ico
    DEPENDS ${res}/quorvex.svg ${PROJECT_SOURCE_DIR}/scripts/make-ico.py
    COMMENT "Drawing the program icon"
    VERBATIM)
  # The manifest carries the project's version.
  configure_file(${res}/quorvex.manifest.in ${out}/quorvex.manifest @ONLY)
  target_sources(${target} PRIVATE ${res}/quorvex.rc ${out}/quorvex.ico)
  # windres finds the files named in the .rc through the include path; it
  # does not track them, hence OBJECT_DEPENDS.
  set_source_files_properties(${res}/quorvex.rc PROPERTIES
    INCLUDE_DIRECTORIES "${out};${res};${PROJECT_BINARY_DIR}/generated"
    OBJECT_DEPENDS "${out}/quorvex.ico;${out}/quorvex.manifest;${PROJECT_BINARY_DIR}/generated/base/version.h")
endfunction()
