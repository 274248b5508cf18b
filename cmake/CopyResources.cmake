# cmake -DSRC=... -DDST=... -P CopyResources.cmake
file(MAKE_DIRECTORY ${DST})
file(COPY ${SRC}/ DESTINATION ${DST} PATTERN CMakeLists.txt EXCLUDE)
