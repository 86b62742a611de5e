# stb from Debian's libstb-dev: its single-file decoders and writers are
# compiled into both builds from their headers. The headers are staged in a
# folder of their own, so the windows build sees them without seeing the
# rest of the host's /usr/include.
find_path(TESK_STB_DIR stb/stb_image_write.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT TESK_STB_DIR)
  message(FATAL_ERROR "stb headers not found: install Debian's libstb-dev (scripts/install-packages.sh does)")
endif()
set(TESK_STB_STAGE ${CMAKE_BINARY_DIR}/stb-include)
foreach(header stb_image.h stb_image_write.h stb_image_resize.h)
  if(EXISTS ${TESK_STB_DIR}/stb/${header})
    configure_file(${TESK_STB_DIR}/stb/${header} ${TESK_STB_STAGE}/stb/${header} COPYONLY)
  endif()
endforeach()
add_library(tesk_stb INTERFACE)
target_include_directories(tesk_stb SYSTEM INTERFACE ${TESK_STB_STAGE})
