#pragma once
namespace app {
// Makes every component class known to the scene loader.
void registerComponents();
}  // namespace app
