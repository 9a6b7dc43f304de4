# GL 1.1 state, cube textures and presentation (src/display/gl), shared by the desktop
# programs of both platforms: only they link it, so the unit tests need no GL. Included after
# find_package(OpenGL) by each desktop backend's file.
file(GLOB gl_sources CONFIGURE_DEPENDS src/display/gl/*.cpp)
add_library(tundralux_gl OBJECT ${gl_sources})
target_include_directories(tundralux_gl PUBLIC src)
target_link_libraries(tundralux_gl PUBLIC OpenGL::GL OpenGL::GLU)
