# CPU particle systems, part of the render module (included from engine/render/CMakeLists.txt).
target_sources(mb_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ParticleSystem.cpp ${CMAKE_CURRENT_LIST_DIR}/ParticleSystem.h)
