# The parts of qdx-play that decode files through the plug-in: reading files with libavformat,
# describing the stream as a host does, feeding packets, reading frames back from their
# surfaces and writing them out. A library, so that the program and the tests share it.
# Linux only: it reads files with Debian's FFmpeg libraries.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QDX_PLAY_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)

add_library(qdx_play_decoding STATIC
  ${CMAKE_CURRENT_LIST_DIR}/annexb.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decoder_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demuxer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_writers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/framemd5_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_error_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_packets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/libavcodec_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plugin_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/side_data_tag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stream_description.cpp
  ${CMAKE_CURRENT_LIST_DIR}/y4m_writer.cpp)
target_include_directories(qdx_play_decoding PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/plugin)
target_link_libraries(qdx_play_decoding PUBLIC qdx_options qdx_interfaces winapi PkgConfig::QDX_PLAY_FFMPEG)

# The decoding modes of the program (-i FILE, -i FILE --bench). Besides the host set-up of the
# program (host_setup.cpp, machine_setup.cpp) they load the plug-in and control the runtime.
function(qdx_play_add_decoding target)
  target_sources(${target} PRIVATE
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/bench.cpp
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/component_pass.cpp
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/cpu_pinning.cpp
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/decode.cpp
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/decode_mode.cpp
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/loaded_stream.cpp
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/paced.cpp
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/plugin_host.cpp
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/runtime_model.cpp)
  # qdx_decoder: the plug-in's copy of a picture and its choice of component, for the
  # component's own pass.
  target_link_libraries(${target} PRIVATE qdx_play_decoding qdx_decoder amfrt)
  # Built with the program, so that `cmake --build --target qdx-play` gives all it loads.
  add_dependencies(${target} qdx_amf vantadec)
endfunction()
