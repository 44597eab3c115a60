/*
 * Keeps two mesh lists that swap roles each frame, one to hand out from and one for meshes in use.
 */
#include "game/view/canvas/KDBatchedMeshManager.h"

#include "game/view/canvas/KDBatchedMesh.h"

KDBatchedMeshManager::KDBatchedMeshManager() {
    for (auto& pool : m_pools) {
        pool.push_back(new KDBatchedMesh());
        pool.push_back(new KDBatchedMesh());
    }
}

KDBatchedMeshManager::~KDBatchedMeshManager() {
    for (auto& pool : m_pools) {
        for (KDBatchedMesh* mesh : pool) delete mesh;
    }
}

// A recycled mesh still holds its old shapes until the caller clears it.
KDBatchedMesh* KDBatchedMeshManager::getMesh() {
    KDBatchedMesh* mesh = nullptr;
    if (freePool().empty()) {
        mesh = new KDBatchedMesh();
    } else {
        mesh = freePool().front();
        freePool().pop_front();
    }
    currentPool().push_back(mesh);
    return mesh;
}

void KDBatchedMeshManager::updateFrame() {
    // Unused meshes join the used ones first, so after the swap all are free.
    currentPool().splice(currentPool().end(), freePool());
    m_front = 1 - m_front;
}
