# The LV2, CLAP and VST3 plugins, one class of the DISTRHO Plugin Framework (Debian's dpf-source),
# in the build's bin/qel30g8-plugin.lv2/ (where the framework puts it), clap/qel30g8-plugin.clap and
# vst3/qel30g8-plugin.vst3/.
set(DPF_ROOT_DIR ${QEL_DPF_DIR})
include(${QEL_DPF_DIR}/cmake/DPF-plugin.cmake)
# The UI showing the screen, where OpenGL and X11 are installed; one binary with the plugin, which
# the UI reaches directly.
find_package(OpenGL)
find_package(X11)
if(OpenGL_OpenGL_FOUND AND OpenGL_GLX_FOUND AND X11_FOUND)
  option(QEL_PLUGIN_UI "Build the plugins' UI (OpenGL)" ON)
else()
  option(QEL_PLUGIN_UI "Build the plugins' UI (OpenGL)" OFF)
endif()
if(QEL_PLUGIN_UI)
  dpf_add_plugin(qel30g8-plugin TARGETS lv2 vst3 UI_TYPE opengl MONOLITHIC
    FILES_DSP backends/plugin/dpf_plugin.cpp FILES_UI backends/plugin/dpf_ui.cpp)
  target_compile_definitions(qel30g8-plugin PUBLIC QEL_PLUGIN_UI=1)
  target_link_libraries(qel30g8-plugin-ui PUBLIC qel_plugin OpenGL::GL OpenGL::GLX)
  get_target_property(dgl_sources dgl-opengl SOURCES)
  set_source_files_properties(${DPF_ROOT_DIR}/distrho/DistrhoUIMain.cpp ${dgl_sources} PROPERTIES
    COMPILE_OPTIONS -w)
else()
  dpf_add_plugin(qel30g8-plugin TARGETS lv2 vst3 FILES_DSP backends/plugin/dpf_plugin.cpp)
endif()
target_include_directories(qel30g8-plugin PUBLIC ${CMAKE_SOURCE_DIR}/backends/plugin)
target_link_libraries(qel30g8-plugin-dsp PUBLIC qel_plugin)
# The framework's own sources are not held to the project's warnings.
set_source_files_properties(${DPF_ROOT_DIR}/distrho/DistrhoPluginMain.cpp PROPERTIES
  COMPILE_OPTIONS -w)
# The framework's build knows no CLAP yet: its module made as its Makefiles make it.
add_library(qel30g8-plugin-clap MODULE ${DPF_ROOT_DIR}/distrho/DistrhoPluginMain.cpp)
target_compile_definitions(qel30g8-plugin-clap PRIVATE DISTRHO_PLUGIN_TARGET_CLAP)
target_link_libraries(qel30g8-plugin-clap PRIVATE qel30g8-plugin-dsp)
if(QEL_PLUGIN_UI)
  target_sources(qel30g8-plugin-clap PRIVATE ${DPF_ROOT_DIR}/distrho/DistrhoUIMain.cpp)
  target_link_libraries(qel30g8-plugin-clap PRIVATE qel30g8-plugin-ui)
endif()
set_target_properties(qel30g8-plugin-clap PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/clap OUTPUT_NAME qel30g8-plugin PREFIX "" SUFFIX .clap
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN TRUE)
target_link_options(qel30g8-plugin-clap PRIVATE
  -Wl,--version-script=${DPF_ROOT_DIR}/utils/symbols/clap.version)
set_target_properties(qel30g8-plugin-vst3 PROPERTIES LIBRARY_OUTPUT_DIRECTORY
  ${PROJECT_BINARY_DIR}/vst3/qel30g8-plugin.vst3/Contents/${CMAKE_SYSTEM_PROCESSOR}-linux)
foreach(format lv2 vst3 clap)
  # A symbol left undefined would only show when a host loads the plugin.
  target_link_options(qel30g8-plugin-${format} PRIVATE -Wl,--no-undefined)
endforeach()
set_target_properties(lv2_ttl_generator PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
add_custom_target(qel30g8-plugins DEPENDS qel30g8-plugin-lv2 qel30g8-plugin-clap qel30g8-plugin-vst3)

# Installed where hosts look for them: lib/lv2/, lib/clap/, lib/vst3/ under the prefix.
install(DIRECTORY ${PROJECT_BINARY_DIR}/bin/qel30g8-plugin.lv2 DESTINATION lib/lv2)
install(FILES ${PROJECT_BINARY_DIR}/clap/qel30g8-plugin.clap DESTINATION lib/clap)
install(DIRECTORY ${PROJECT_BINARY_DIR}/vst3/qel30g8-plugin.vst3 DESTINATION lib/vst3)
