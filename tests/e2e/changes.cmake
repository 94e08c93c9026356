# Streams that change on the way and hosts that seek, end to end: qdx-play decodes the generated
# streams of tests/streams (size, scan and group-of-pictures changes) through the whole plug-in
# path, and its frames are compared with FFmpeg's by the scripts of this folder. qdx-play itself
# checks every frame's time, side data and record, and that nothing of the AMF runtime or the
# host's device outlives the decoder. The damaged streams of ../shared/streams/h264 are tested
# in e2e_streams.cmake with the other shared streams.
if(NOT TARGET qdx-play)
  return()
endif()
include(${CMAKE_SOURCE_DIR}/tests/streams/require_streams.cmake)
set(CHANGES_COMPARE ${CMAKE_SOURCE_DIR}/tests/e2e/compare_framemd5.sh)
set(CHANGES_COMPARE_SEEK ${CMAKE_SOURCE_DIR}/tests/e2e/compare_seek.sh)
set(CHANGES_TIMES_AFTER_SEEK ${CMAKE_CURRENT_SOURCE_DIR}/times_ascend_after_seek.sh)

# changes_test(NAME SCRIPT ARGUMENTS...): SCRIPT run with qdx-play and ARGUMENTS, once the
# generated streams are made; a decoder that hangs fails by the time-out.
function(changes_test name script)
  add_test(NAME changes.${name} COMMAND sh ${script} $<TARGET_FILE:qdx-play> ${ARGN})
  set_tests_properties(changes.${name} PROPERTIES TIMEOUT 60 LABELS "e2e;changes"
                       FIXTURES_REQUIRED generated_streams)
endfunction()

# Whole streams, "FILE MODE": exact compares the whole framemd5 with FFmpeg's, times too; hashes
# the frames, in order and count. Times differ from FFmpeg's by design where pictures are lost
# before the first decodable one (the plug-in gives their times to the pictures that follow)
# and for raw MPEG-2, whose frames FFmpeg counts from 1.
foreach(case "h264_size_switches.h264 exact" "hevc_size_switches.hevc exact" "mpeg2_size_switches.m2v hashes"
             "av1_size_switches.obu exact" "h264_scan_switches.h264 exact" "h264_open_gop.h264 exact"
             "h264_open_gop_from_p.h264 hashes" "h264_open_gop_from_i.h264 hashes")
  separate_arguments(case)
  list(GET case 0 file)
  list(GET case 1 mode)
  set(stream ${QDX_GENERATED_STREAMS_DIR}/${file})
  changes_test(${file}.d3d11 ${CHANGES_COMPARE} ${stream}.framemd5 ${mode} -i ${stream})
  changes_test(${file}.d3d9 ${CHANGES_COMPARE} ${stream}.framemd5 ${mode} -i ${stream} --d3d9)
  if(file MATCHES "^h264_")
    # Pieces cut anywhere are not pictures and take no time of the file.
    changes_test(${file}.chunk4096 ${CHANGES_COMPARE} ${stream}.framemd5 hashes -i ${stream} --chunk 4096)
  endif()
endforeach()

# Seeks across the changes, "FILE N...": Reset after N packets. The streams change every 20
# frames, at a key frame. After 5 packets nothing has come out yet and the component holds the
# pictures; after 45 the host has shown frames and PutData has been waiting for the worker, so
# the Reset meets pictures on their way and a pool of surfaces of the sizes before. The size
# streams resume at 20 (wider but shorter), 40 (larger) and 60 (back to smaller), the scan
# stream at 20 (interlaced) and 40 (progressive again), the open-GOP stream at I frames that
# are no IDR, whose leading B frames refer to pictures before the seek. The frames after the
# Reset must be FFmpeg's of the stream cut at that key frame, with ascending times. At the
# last N also on Direct3D 9, and paused: the host takes no frames for 100 ms before the Reset,
# so that the Reset finds the pictures decoded meanwhile queued and must take every one back.
foreach(case "h264_size_switches.h264 5 25 45" "hevc_size_switches.hevc 5 25 45" "mpeg2_size_switches.m2v 5 25 45"
             "av1_size_switches.obu 45" "h264_scan_switches.h264 5 25" "h264_open_gop.h264 12 45")
  separate_arguments(case)
  list(POP_FRONT case file)
  set(stream ${QDX_GENERATED_STREAMS_DIR}/${file})
  foreach(packets ${case})
    changes_test(seek.${file}.${packets}.d3d11 ${CHANGES_COMPARE_SEEK} ${stream} ${packets})
    changes_test(seek_times.${file}.${packets} ${CHANGES_TIMES_AFTER_SEEK} ${stream} ${packets})
  endforeach()
  list(GET case -1 packets)
  changes_test(seek.${file}.${packets}.d3d9 ${CHANGES_COMPARE_SEEK} ${stream} ${packets} --d3d9)
  changes_test(seek.${file}.${packets}.paused ${CHANGES_COMPARE_SEEK} ${stream} ${packets} --pause 100)
endforeach()

# A stream of scalable (subset) parameter sets only: FFmpeg decodes no frame of it (the shipped
# index says 0) and finds no picture size, which the plug-in cannot initialise with. Described
# with a size, as a host that knows one would, it must decode to its end without a frame.
set(CHANGES_SUBSET_ONLY ${CMAKE_SOURCE_DIR}/../shared/streams/h264/sps_subsetsps_bothVUI.264)
if(EXISTS ${CHANGES_SUBSET_ONLY})
  file(STRINGS ${CMAKE_SOURCE_DIR}/../shared/streams/h264/index.tsv row REGEX "^sps_subsetsps_bothVUI.264\t")
  if(row MATCHES "\t0$")
    foreach(path "d3d11" "d3d9;--d3d9" "chunk4096;--chunk;4096")
      list(POP_FRONT path name)
      changes_test(sps_subsetsps_bothVUI.264.${name} ${CHANGES_COMPARE} /dev/null exact -i ${CHANGES_SUBSET_ONLY}
                   --size 176x144 ${path})
    endforeach()
  else()
    message(WARNING "sps_subsetsps_bothVUI.264: the index no longer says that FFmpeg decodes no frame of it")
  endif()
endif()
