#pragma once

#include <array>
#include <list>

class KDBatchedMesh;

// Batched meshes recycled over frames: a mesh handed out in one frame is drawn by that frame's
// renderer and handed out again from the next frame on, so no shape allocates.
class KDBatchedMeshManager {
public:
    KDBatchedMeshManager();
    ~KDBatchedMeshManager();
    KDBatchedMeshManager(const KDBatchedMeshManager&) = delete;
    KDBatchedMeshManager& operator=(const KDBatchedMeshManager&) = delete;

    KDBatchedMesh* getMesh();
    // Once per frame.
    void updateFrame();

private:
    std::list<KDBatchedMesh*>& freePool() { return m_pools[m_front]; }
    std::list<KDBatchedMesh*>& currentPool() { return m_pools[1 - m_front]; }

    std::array<std::list<KDBatchedMesh*>, 2> m_pools;
    int m_front = 0;
};
