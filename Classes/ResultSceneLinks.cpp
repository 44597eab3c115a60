/*
 * Keeps one process-wide set of links, built on the first Get.
 */
#include "ResultSceneLinks.h"

ResultSceneLinks& ResultSceneLinks::Get() {
    static ResultSceneLinks links;
    return links;
}
