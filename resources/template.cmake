# The template database DataBike.dat, made from schema.sql by a small program
# of ours and placed in the program folder.
add_executable(vx_make_template ${CMAKE_CURRENT_LIST_DIR}/make_template.cpp)
target_link_libraries(vx_make_template PRIVATE platform_dao)
set_target_properties(vx_make_template PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_custom_command(
  OUTPUT ${VX_BIN_DIR}/DataBike.dat
  COMMAND vx_make_template ${CMAKE_CURRENT_LIST_DIR}/schema.sql ${VX_BIN_DIR}/DataBike.dat
  DEPENDS vx_make_template ${CMAKE_CURRENT_LIST_DIR}/schema.sql
  COMMENT "Making the template database DataBike.dat"
  VERBATIM)
add_custom_target(vx_template DEPENDS ${VX_BIN_DIR}/DataBike.dat)
add_dependencies(vx_resources vx_template)
