# Generated images. corvane-resgen paints every bitmap, icon, cursor and the
# busy animation into ${CMAKE_BINARY_DIR}/res together with res.qrc; rcc turns
# that into one source that registers the files under ":/res/..." by itself
# when the program starts.
add_executable(corvane-resgen ${CMAKE_SOURCE_DIR}/tools/resgen.cpp)
target_link_libraries(corvane-resgen PRIVATE Qt6::Gui)

set(_res_dir ${CMAKE_BINARY_DIR}/res)
set(_res_qrc ${_res_dir}/res.qrc)
set(_res_cpp ${CMAKE_BINARY_DIR}/qrc_corvane_images.cpp)
add_custom_command(
  OUTPUT ${_res_qrc}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_res_dir}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:corvane-resgen> ${_res_dir}
  DEPENDS corvane-resgen ${CMAKE_SOURCE_DIR}/tools/resgen.cpp
  COMMENT "Drawing the program's images"
  VERBATIM)
add_custom_command(
  OUTPUT ${_res_cpp}
  COMMAND Qt6::rcc --name corvane_images --output ${_res_cpp} ${_res_qrc}
  DEPENDS ${_res_qrc} Qt6::rcc
  WORKING_DIRECTORY ${_res_dir}
  VERBATIM)

# An object library, so the registering constructor is linked into every
# executable instead of being dropped from a static archive as unreferenced.
add_library(corvane_images OBJECT ${_res_cpp})
target_link_libraries(corvane_images PRIVATE Qt6::Core)
target_link_libraries(corvane_resources INTERFACE Qt6::Core "$<TARGET_OBJECTS:corvane_images>")
add_dependencies(corvane_resources corvane_images)
