# The main window's own files: the digital-display font embedded as the
# program's font resource (taken from the installed DSEG package at build
# time, never committed) and the help pages copied beside the program.
set(VX_LCD_FONT /usr/share/fonts/truetype/dseg/DSEG7Classic-Regular.ttf)
if(EXISTS ${VX_LCD_FONT})
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/shell_font.qrc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/shell_font.qrc @ONLY)
  target_sources(main_shell PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/shell_font.qrc)
  target_compile_definitions(main_shell PRIVATE VX_HAVE_FONT_RESOURCE)
else()
  message(STATUS "fonts-dseg not installed: the program runs without its display font")
endif()

file(GLOB vx_help_pages CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/help/*)
set(vx_help_out "")
foreach(f IN LISTS vx_help_pages)
  get_filename_component(n ${f} NAME)
  add_custom_command(OUTPUT ${VX_BIN_DIR}/help/${n}
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${VX_BIN_DIR}/help/${n}
                     DEPENDS ${f})
  list(APPEND vx_help_out ${VX_BIN_DIR}/help/${n})
endforeach()
add_custom_target(vx_help ALL DEPENDS ${vx_help_out})
add_dependencies(vx_resources vx_help)
