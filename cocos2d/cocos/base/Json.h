#pragma once

#include <cstddef>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// A small JSON reader: Json_create parses a text into a tree of nodes whose children form a singly
// linked list in document order; Json_dispose frees a tree.

enum {
    Json_False = 0,
    Json_True = 1,
    Json_NULL = 2,
    Json_Number = 3,
    Json_String = 4,
    Json_Array = 5,
    Json_Object = 6,
};

struct Json {
    Json* next;               // next sibling
    Json* child;              // first child (arrays and objects)
    int type;                 // one of the Json_ values above
    int size;                 // number of children (arrays and objects)
    const char* valueString;  // owned, strings only
    int valueInt;
    float valueFloat;
    const char* name;  // owned; the key of an object member
};

// Null for a null text or a syntax error; every node made before the error is freed.
Json* Json_create(const char* value);
// Frees the node, its children, its strings, and then its following siblings.
void Json_dispose(Json* json);

// The allocation functions of the reader, replaceable for diagnostics; each is given the caller's
// source file and line. By default they use malloc and free; _calloc clears what it returns.
void* _malloc(size_t size, const char* file, int line);
void* _calloc(size_t num, size_t size, const char* file, int line);
void _free(void* ptr);
void _setMalloc(void* (*malloc)(size_t size));
void _setDebugMalloc(void* (*malloc)(size_t size, const char* file, int line));
void _setFree(void (*free)(void* ptr));

NS_CC_END
