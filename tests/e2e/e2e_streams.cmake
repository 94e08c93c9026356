# End to end: qdx-play decodes through the whole plug-in path (host stand-in, AMF runtime
# stand-in, software Direct3D) and its framemd5 is compared with FFmpeg's. qdx-play itself
# checks every frame's time, side data and record, and exits non-zero if one fails.
include(${CMAKE_SOURCE_DIR}/tests/streams/require_streams.cmake)
set(E2E_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR})
set(E2E_QDX_PLAY $<TARGET_FILE:qdx-play>)
set(E2E_SHARED_H264 ${CMAKE_SOURCE_DIR}/../shared/streams/h264)
set(E2E_GENERATED ${QDX_GENERATED_STREAMS_DIR})
# One-byte packets cost the plug-in a time-list entry each; only small streams get them.
set(E2E_BYTEWISE_MAX_SIZE 24576)

# e2e_test(NAME SCRIPT SCRIPT-ARGUMENTS... [GENERATED]): one ctest running a script of this folder.
function(e2e_test name script)
  cmake_parse_arguments(ARG "GENERATED" "" "" ${ARGN})
  add_test(NAME e2e.${name} COMMAND sh ${E2E_SCRIPTS}/${script} ${E2E_QDX_PLAY} ${ARG_UNPARSED_ARGUMENTS})
  set_tests_properties(e2e.${name} PROPERTIES TIMEOUT 120 LABELS e2e)
  if(ARG_GENERATED)
    set_tests_properties(e2e.${name} PROPERTIES FIXTURES_REQUIRED generated_streams)
  endif()
endfunction()

# The shared H.264 conformance and sample streams, each against its shipped reference.
if(EXISTS ${E2E_SHARED_H264}/index.tsv)
  file(STRINGS ${E2E_SHARED_H264}/index.tsv rows)
  list(REMOVE_AT rows 0)
  foreach(row ${rows})
    string(REGEX MATCH "^[^\t]+" file "${row}")
    set(stream ${E2E_SHARED_H264}/${file})
    set(reference ${E2E_SHARED_H264}/ref/${file}.framemd5)
    set(generated_reference "")
    # Frames lost before the first IDR leave their times to the frames after: same frames,
    # other times than FFmpeg's.
    set(mode exact)
    if(file STREQUAL "BA_MW_D_IDR_LOST.264")
      set(mode hashes)
    elseif(file STREQUAL "Error_I_P.264")
      # The shipped reference scales every picture to the first one's size; the fixture
      # makes one that does not.
      set(reference ${E2E_GENERATED}/${file}.framemd5)
      set(generated_reference GENERATED)
    endif()
    if(NOT EXISTS ${reference} AND NOT generated_reference)
      # FFmpeg gives no frame of it: decoded to the end without a frame, or refused.
      e2e_test(h264.${file}.d3d11 expect_outcome.sh clean -i ${stream})
      e2e_test(h264.${file}.d3d9 expect_outcome.sh clean -i ${stream} --d3d9)
      e2e_test(h264.${file}.chunk4096 expect_outcome.sh clean -i ${stream} --chunk 4096)
      continue()
    endif()
    e2e_test(h264.${file}.d3d11 compare_framemd5.sh ${reference} ${mode} -i ${stream} ${generated_reference})
    e2e_test(h264.${file}.d3d9 compare_framemd5.sh ${reference} ${mode} -i ${stream} --d3d9 ${generated_reference})
    e2e_test(h264.${file}.chunk4096 compare_framemd5.sh ${reference} hashes -i ${stream} --chunk 4096
             ${generated_reference})
    file(SIZE ${stream} size)
    if(size LESS_EQUAL E2E_BYTEWISE_MAX_SIZE)
      e2e_test(h264.${file}.chunk1 compare_framemd5.sh ${reference} hashes -i ${stream} --chunk 1
               ${generated_reference})
    endif()
  endforeach()
  e2e_test(h264.y4m y4m_matches_ffmpeg.sh ${E2E_SHARED_H264}/ref/CVFC1_Sony_C.jsv.framemd5
           -i ${E2E_SHARED_H264}/CVFC1_Sony_C.jsv)
else()
  add_test(NAME e2e.h264.shared_streams COMMAND sh -c "echo 'no shared streams at ${E2E_SHARED_H264}'; exit 77")
  set_tests_properties(e2e.h264.shared_streams PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e)
endif()

# The generated streams (tests/streams), against the framemd5 that FFmpeg made of each.
function(e2e_generated name file mode)
  e2e_test(${name} compare_framemd5.sh ${E2E_GENERATED}/${file}.framemd5 ${mode} -i ${E2E_GENERATED}/${file}
           ${ARGN} GENERATED)
endfunction()

foreach(device d3d11 d3d9)
  set(device_option "")
  if(device STREQUAL "d3d9")
    set(device_option --d3d9)
  endif()
  e2e_generated(h264_bframes.${device} h264_bframes.h264 exact ${device_option})
  e2e_generated(h264_bframes_mp4.${device} h264_bframes.mp4 exact ${device_option})
  e2e_generated(hevc_main.${device} hevc_main.hevc exact ${device_option})
  # P010 from the depth the host gives (30), on either device.
  e2e_generated(hevc_main10.${device} hevc_main10.hevc exact ${device_option})
  e2e_generated(hevc_size_change.${device} hevc_size_change.hevc exact ${device_option})
  # FFmpeg counts a raw MPEG-2 stream's frames from 1; the frames are the same.
  e2e_generated(mpeg2_bframes.${device} mpeg2_bframes.m2v hashes ${device_option})
  e2e_generated(mpeg2_bframes_ts.${device} mpeg2_bframes.ts exact ${device_option})
  e2e_generated(av1_8bit.${device} av1_8bit.ivf exact ${device_option})
  e2e_generated(av1_10bit.${device} av1_10bit.ivf exact ${device_option})
endforeach()
e2e_generated(h264_bframes.chunk4096 h264_bframes.h264 hashes --chunk 4096)
e2e_generated(h264_bframes.chunk1 h264_bframes.h264 hashes --chunk 1)
e2e_generated(h264_bframes_mp4.chunk4096 h264_bframes.mp4 hashes --chunk 4096)
e2e_generated(h264_bframes.no_device h264_bframes.h264 exact --no-device)
# P010 through the probe: depthCode 0 leaves it to libvantadec.dll to find 10 bits (Annex B
# parameter sets from the raw stream, hvcC from MKV).
e2e_generated(hevc_main10.probe hevc_main10.hevc exact --depth-code 0)
e2e_generated(hevc_main10_mkv.probe hevc_main10.mkv exact --depth-code 0)
e2e_generated(av1_10bit_mp4 av1_10bit.mp4 exact)
# The other catalogue codes of the same codecs.
e2e_generated(hevc_main.fourcc_H265 hevc_main.hevc exact --fourcc H265)
e2e_generated(av1_8bit.fourcc_AV1 av1_8bit.ivf exact --fourcc "AV1 ")

# Refusals, with the host error code.
e2e_test(hevc_main10.probe_without_d3d11 expect_outcome.sh refused:0x11000043
         -i ${E2E_GENERATED}/hevc_main10.hevc --d3d9 --depth-code 0 GENERATED)
e2e_test(h264_high10 expect_outcome.sh refused:0x11000043 -i ${E2E_GENERATED}/h264_high10.h264 GENERATED)
e2e_test(refused.nvidia_adapter expect_outcome.sh refused:0x11000042
         -i ${E2E_GENERATED}/h264_bframes.h264 --vendor-id 0x10DE GENERATED)
e2e_test(refused.nvidia_display expect_outcome.sh refused:0x11000042
         -i ${E2E_GENERATED}/h264_bframes.h264 --no-device --display "\\\\.\\DISPLAY1,NVIDIA GeForce GTX 1060,5" GENERATED)
# A driver on the exclusion list is refused without a code.
e2e_test(refused.excluded_driver expect_outcome.sh refused:0x00000000
         -i ${E2E_GENERATED}/h264_bframes.h264 --driver-version 31.0.12029.10015 GENERATED)

# A host's seek: Reset after N packets, then from the next key frame on.
foreach(case "h264_seek.h264 5" "h264_seek.h264 25" "hevc_seek.hevc 5" "hevc_seek.hevc 25"
             "mpeg2_seek.m2v 5" "mpeg2_seek.m2v 25")
  separate_arguments(case)
  list(GET case 0 file)
  list(GET case 1 packets)
  e2e_test(seek.${file}.${packets} compare_seek.sh ${E2E_GENERATED}/${file} ${packets} GENERATED)
endforeach()
e2e_test(seek.h264_seek.h264.25.d3d9 compare_seek.sh ${E2E_GENERATED}/h264_seek.h264 25 --d3d9 GENERATED)

# --bench runs both decoders on the same packets, counts the same frames (else it exits
# non-zero) and ends with the ratio.
add_test(NAME e2e.bench_smoke
         COMMAND sh -c "out=$(\"$0\" -i \"$1\" --bench --rounds 1) && echo \"$out\" && echo \"$out\" | tail -n 1 | grep -Eq '^ratio [0-9]+[.][0-9]+$'"
                 ${E2E_QDX_PLAY} ${E2E_GENERATED}/h264_bframes.h264)
set_tests_properties(e2e.bench_smoke PROPERTIES TIMEOUT 120 LABELS e2e FIXTURES_REQUIRED generated_streams)
# The runtime standing for fast hardware: the plug-in against its component alone, and
# played at a pace with its latencies, both on a short stream.
add_test(NAME e2e.bench_model_smoke
         COMMAND sh -c "out=$(\"$0\" -i \"$1\" --bench --rounds 1 --model --decode-us 200) && echo \"$out\" && echo \"$out\" | grep -q '^component ' && echo \"$out\" | grep -q '^processor time a picture: ' && echo \"$out\" | tail -n 1 | grep -Eq '^ratio [0-9]+[.][0-9]+$'"
                 ${E2E_QDX_PLAY} ${E2E_GENERATED}/h264_bframes.h264)
add_test(NAME e2e.paced_model_smoke
         COMMAND sh -c "out=$(\"$0\" -i \"$1\" --paced --rate 500 --model --decode-us 200) && echo \"$out\" && echo \"$out\" | grep -Eq '^picture ready in the component -> GetFrame returned it: median [0-9.]+ ms, p99 [0-9.]+ ms, max [0-9.]+ ms' && echo \"$out\" | grep -q '^first packet -> first frame: ' && echo \"$out\" | grep -Eq '^([0-9]+) frames of \\1 packets$'"
                 ${E2E_QDX_PLAY} ${E2E_GENERATED}/h264_bframes.h264)
set_tests_properties(e2e.bench_model_smoke e2e.paced_model_smoke
                     PROPERTIES TIMEOUT 120 LABELS e2e FIXTURES_REQUIRED generated_streams)
