/*
 * Turns parsed drawing commands into calls on a drawing area, in the order they come. The caller
 * keeps remoteSize from one batch to the next: a size command sets it, and the pen positions that
 * follow are fitted from the drawer's canvas to the area with it, then moved by the visible
 * origin. The positions are rewritten inside the commands, so a batch should be fed only once.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "base/Director.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/view/canvas/DrawingArea.h"

// Replayed commands applied to an area as the board screens apply them.
inline void feedReplayedCommands(DrawingArea* area, const DrawingParser::Commands& commands, bool fast,
                                 cocos2d::Size& remoteSize) {
    auto scale = [&](float& x, float& y) {
        const cocos2d::Size local = area->GetDrawingArea();
        // Nothing is fitted until a size command has come, or when both sizes agree after rounding
        // to whole points; then only the origin is added.
        if (remoteSize.width > 0 && remoteSize.height > 0 &&
            (std::round(local.width) != std::round(remoteSize.width) ||
             std::round(local.height) != std::round(remoteSize.height))) {
            // As the boards fit an opponent's drawing: one factor, the drawer's canvas centred.
            const cocos2d::Size visible = area->GetDrawingVisibleArea();
            const float factor =
                std::min(visible.width / remoteSize.width, visible.height / remoteSize.height);
            // For example, a 200 x 100 canvas in a visible part of 300 x 300 gets the factor 1.5
            // and becomes 300 x 150. The margins are 0 and 75, so the point (100, 50) lands on
            // (150, 150).
            x = x * factor + (visible.width - remoteSize.width * factor) / 2;
            y = y * factor + (visible.height - remoteSize.height * factor) / 2;
        }
        const cocos2d::Vec2 origin = cocos2d::Director::getInstance()->getVisibleOrigin();
        x += origin.x;
        y += origin.y;
    };
    for (const auto& command : commands) {
        DrawingCommand& c = *command;
        switch (c.type) {
            case 1:
                area->setDrawingSize(c.canvasWidth, c.canvasHeight);
                // Written to the caller's variable, so points in a later batch are still fitted to
                // this canvas.
                remoteSize = cocos2d::Size(c.canvasWidth, c.canvasHeight);
                break;
            case 2:
                area->setToolSize(c.penSize, false);
                break;
            case 3:
                area->setToolColor(c.color, false);
                break;
            case 4:
                scale(c.x, c.y);
                area->remotePenDown(c.x, c.y);
                break;
            case 5:
                area->penUp();
                break;
            case 9:
                area->setEraserEnabled(true, false);
                break;
            case 10:
                area->setEraserEnabled(false, false);
                break;
            case 12:
                area->clear(0xFFFFFFFF);
                // The canvas is cleared to white at either speed; only trashDrawing is left out
                // while fast.
                if (!fast) area->trashDrawing();
                break;
            case 14:
                area->setTool(c.toolId, false);
                break;
            case 15:
                area->clear(c.color);
                break;
            case DrawingCommand::VISUAL_ID: {
                std::string id = c.visualId;
                area->setToolVisualId(id, false);
                break;
            }
            case DrawingCommand::PEN_MOVE:
                scale(c.x, c.y);
                area->penMove(c.x, c.y, true);
                break;
            // Other command types are passed over without effect, so a track may contain them.
            default:
                break;
        }
    }
}
