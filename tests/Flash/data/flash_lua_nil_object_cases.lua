-- nil wherever a method of the display list's Lua API (the table "flash", the
-- utilities, fx and fquery) takes an object: either a Lua error before any native
-- call, or what the method's contract gives for no object (nil, -1, the object's
-- own space, an empty selection, or the failed check of adding nothing as a child).
-- Run by RunLuaCases (tests/Support/data/lua_case_runner.lua).
--
-- The objects (globals set by the test; plain values):
--   root   Sprite "root" holding leaf (a 10 x 10 DisplayObject at 3, 4)
--   clip   a MovieClip without frames; text a Text; box a ScrollingContainer
--          with the window 0, 0, 100, 100

-- The results of a call, joined by ",".
local function results(...)
    return table.concat({...}, ",")
end

local cases = {
    -- "DisplayObject"
    {"applyTransform(nil)", function() leaf:applyTransform(nil) end,
     error = "applyTransform: argument 1 is nil"},
    {"applyTransform(nil) leaves the object as it was", function()
        pcall(leaf.applyTransform, leaf, nil)
        return results(leaf.x, leaf.y, leaf.scaleX, leaf.scaleY, leaf.alpha, leaf.color,
                       tostring(leaf.visible))
    end, "3,4,1,1,1,16777215,true"},
    {"getCommonAncestor(nil)", function() return leaf:getCommonAncestor(nil) end, nil},
    {"localToTarget(x, y, nil) maps as localToGlobal", function()
        return results(leaf:localToTarget(1, 2, nil)) == results(leaf:localToGlobal(1, 2))
    end, true},
    {"getBounds(nil)", function() return results(leaf:getBounds(nil)) end, "0,0,10,10"},
    {"hitTest(x, y, nil)", function() return leaf:hitTest(5, 5, nil) end, true},
    {"setCustomDrawOperation(nil)", function()
        leaf:setCustomDrawOperation(nil)
        return leaf.name
    end, "leaf"},

    -- "Sprite" (adding nil is the container's failed check)
    {"Sprite addChild(nil)", function() return root:addChild(nil) end, nil},
    {"Sprite addChildAt(nil, 0)", function() return root:addChildAt(nil, 0) end, nil},
    {"Sprite removeChild(nil)", function() return root:removeChild(nil) end, nil},
    {"Sprite getChildIndex(nil)", function() return root:getChildIndex(nil) end, -1},
    {"the children stay", function() return root:getChildrenCount() == 1 and root:getChildAt(0) == leaf end,
     true},

    -- "MovieClip", "Text", "ScrollingContainer"
    {"setPlaybackOperation(nil)", function()
        clip:setPlaybackOperation(nil)
        return clip:getCurrentFrame()
    end, -1},
    {"getRealBounds(nil)", function() return results(text:getRealBounds(nil)) end, "0,0,0,0"},
    {"ScrollingContainer addChild(nil)", function() return box:addChild(nil) end, nil},
    {"ScrollingContainer addChildAt(nil, 0)", function() return box:addChildAt(nil, 0) end, nil},
    {"ScrollingContainer removeChild(nil)", function() return box:removeChild(nil) end, nil},
    {"ScrollingContainer getChildIndex(nil)", function() return box:getChildIndex(nil) end, -1},

    -- The utilities
    {"DisplayObjectHash(nil)", function() return DisplayObjectHash(nil) end, 0},

    -- fx: trees about no object run and end without touching one
    {"with(nil, ...) ends at once", function() return with(nil, sleep(1)):update(0.5) end, nil},
    {"fix(tree, nil) ends at once", function() return fix(sleep(1), nil):update(0.5) end, nil},
    {"discard(nil)", function() return discard(nil):update(0) end, nil},
    {"a property of nil", function() return set(posX(nil), 5):update(0) end, nil},
    {"a tween of nil", function() return (posY(nil) % linear(0, 1) / 1):update(2) end, nil},

    -- fquery
    {"fQuery(nil)", function() return fQuery(nil):size() end, 0},
    {"fQuery(path, nil)", function() return fQuery("leaf", nil):size() end, 0},
    {"append(nil)", function() return fQuery(root):append(nil):size() end, 0},
    {"add(nil)", function() return fQuery(root):add(nil):size() end, 1},
    {"replace(nil)", function() return fQuery(root):replace(nil):get() == root end, true},
    {"bounds(nil)", function() return results(fQuery(leaf):bounds(nil)) end, "0,0,10,10"},
}

RunLuaCases(cases)
