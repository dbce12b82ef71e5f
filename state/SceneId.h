#pragma once

// The scenes the main loop runs, by the value of MapSceneEntity::SceneId; any other value runs no scene.
namespace scene {
inline constexpr int kTitle = 1;
inline constexpr int kBattle = 3;
inline constexpr int kMap = 4;
inline constexpr int kEndPicture = 5;
}  // namespace scene
