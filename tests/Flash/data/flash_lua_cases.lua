-- Cases of the display list's Lua classes (table "flash"), run in the engine's Lua
-- state on objects the test built natively. Each case is a name, a function and
-- either the value it must return or the start of the error it must raise, run by
-- RunLuaCases (tests/Support/data/lua_case_runner.lua).
--
-- The objects (globals set by the test; plain values, none holds a count):
--   root     Sprite "root" with children a (Sprite), leaf (10 x 10 at 3, 4);
--            a holds the Sprite b, b holds the leaf c
--   leaf, c  DisplayObject values
--   tinted   a leaf coloured (0, 255, 0, 128), scaled (2, 4)
--   mirror   a leaf whose matrix is (1, 0, 0; 0, -1, 0)
--   clip     a MovieClip of 10 frames, label "go" at frame 4
--   text     a Text field, raster and bare RasterSprites (raster has a texture),
--   effect   a ParticleEffect; drawOp a CustomDrawOperation
--   clipBox  a FlashClipContainer, clipSprite the same object as a Sprite value
-- nativeCalls() answers the calls the test objects recorded since the last call,
-- joined by ", ".

local function near(a, b)
    return math.abs(a - b) < 1e-5
end

local function join(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[i] = tostring(select(i, ...))
    end
    return table.concat(parts, ",")
end

local cases = {
    -- Values, conversions and equality
    {"Sprite of a DisplayObject value equals its source", function()
        local d = root:getChildAt(0)
        local s = d:Sprite()
        return s ~= nil and s == d and d == s and not rawequal(s, d) and s:getChildrenCount() == 1
    end, true},
    {"values of different objects differ", function() return root:getChildAt(0) == leaf end, false},
    {"conversions that do not apply give nil", function()
        return join(leaf:Sprite(), leaf:MovieClip(), leaf:Text(), leaf:RasterSprite(),
                    leaf:ParticleEffect(), leaf:ScrollingContainer(), text:Sprite(), root:MovieClip())
    end, "nil,nil,nil,nil,nil,nil,nil,nil"},
    {"conversions that apply", function()
        local t, r, e, m = text:Text(), raster:RasterSprite(), effect:ParticleEffect(), clip:MovieClip()
        return t == text and r == raster and e == effect and m == clip and m:Sprite() == clip
            and root.getChildrenCount(root:getChildAt(0)) == 1
    end, true},
    {"a MovieClip value is a Sprite and a DisplayObject", function()
        root:addChild(clip)
        local index = root:getChildIndex(clip)
        local back = root:removeChild(clip)
        return join(index, back == clip, clip:getParent())
    end, "2,true,nil"},
    {"object fields", function()
        local a = root:getChildAt(0)
        return join(leaf.sprite, a.sprite == a, leaf.parent == root, c.root == root, leaf.movieClip,
                    clip.movieClip == clip, leaf.textField, text.textField == text,
                    leaf.rasterSprite, raster.rasterSprite == raster)
    end, "nil,true,true,true,nil,true,nil,true,nil,true"},
    {"parent and root are read-only", function() leaf.parent = nil end, error = ""},
    {"conversions keep the value they were called on", function()
        local weak = setmetatable({}, {__mode = "v"})
        local function source(n) local v = root:getChildAt(0); weak[n] = v; return v end
        local kept = {source(1):Sprite(), source(2).sprite}
        kept[4] = source(4):getParent()
        collectgarbage(); collectgarbage()
        local out = join(weak[1] ~= nil, weak[2] ~= nil, weak[4] ~= nil)
        kept = nil
        collectgarbage(); collectgarbage()
        return out .. " " .. join(weak[1] ~= nil, weak[2] ~= nil)
    end, "true,true,false false,false"},
    {"hardPtr is the same object", function()
        local h = leaf:hardPtr()
        return h == leaf and h:getName() == "leaf"
    end, true},

    -- Properties
    {"x keeps y", function()
        local l = root:getChildByName("leaf")
        l.x = 7
        local out = join(l:getPosition()) .. " " .. l.x .. " " .. l.y
        l:setPosition(3, 4)
        return out
    end, "7,4 7 4"},
    {"y keeps x", function() leaf.y = 9; local x, y = leaf:getPosition(); leaf:setPosition(3, 4); return x * 10 + y end, 39},
    {"scale is the mean", function() return tinted.scale end, 3},
    {"writing scale sets both factors", function()
        tinted.scale = 1
        local out = join(tinted:getScale())
        tinted:setScale(2, 4)
        return out
    end, "1,1"},
    {"scaleX and scaleY keep the other factor", function()
        tinted.scaleX = 5
        local a = join(tinted:getScale())
        tinted.scaleY = 6
        local b = join(tinted:getScale())
        tinted:setScale(2, 4)
        return a .. " " .. b
    end, "5,4 5,6"},
    {"writing color keeps the colour's alpha", function()
        tinted.color = 0xFF0000
        return join(tinted.color, math.floor(tinted.alpha * 255 + 0.5))
    end, "16711680,128"},
    {"the mirrored matrix", function()
        return near(mirror.shear, 0) and near(mirror.scaleX, 1) and near(mirror.scaleY, -1)
            and near(mirror.rotation, 0)
    end, true},
    {"plain fields", function()
        local l = root:getChildAt(1)
        l.rotation = 0.5; l.shear = 0.25; l.alpha = 0.5; l.visible = false; l.updateRate = 2
        l.name = "renamed"
        local out = join(near(l:getRotation(), 0.5), near(l:getShear(), 0.25), near(l.alpha, 127 / 255),
                         l:getVisible(), l:getUpdateRate(), l:getName(), root:getChildByName("renamed") == leaf)
        l.rotation = 0; l.shear = 0; l:setScale(1, 1); l.alpha = 1; l.visible = true; l.updateRate = 1
        l.name = "leaf"
        return out
    end, "true,true,true,false,2,renamed,true"},

    -- Methods of "DisplayObject"
    {"query", function()
        return join(root:query(""), leaf:query("a.b"), root:query("a.b") == root:getChildAt(0):getChildAt(0),
                    root:query("a.b.c") == c, root:query("a..b"), root:query("a.b."), root:query("leaf") == leaf,
                    root:query("a.x"))
    end, "nil,nil,true,true,nil,nil,true,nil"},
    {"getBounds with nil gives four numbers", function()
        local values = {leaf:getBounds(nil)}
        return #values .. " " .. type(values[4]) .. " " .. table.concat(values, ",")
    end, "4 number 0,0,10,10"},
    {"getBounds into another object's space", function() return join(c:getBounds(root)) end, "0,0,10,10"},
    {"getChildByName and getChildAt on a non-sprite", function()
        return join(text:getChildByName("x"), leaf:getChildAt(0), root:getChildByName("leaf") == leaf)
    end, "nil,nil,true"},
    {"coordinate conversions take and return points", function()
        return join(leaf:localToParent(1, 2)) .. " " .. join(leaf:localToGlobal(1, 2)) .. " " ..
               join(leaf:globalToLocal(4, 6)) .. " " .. join(leaf:localToTarget(1, 2, leaf)) .. " " ..
               join(leaf:localToTarget(1, 2, nil))
    end, "4,6 4,6 1,2 1,2 4,6"},
    {"hitTest with nil", function() return join(leaf:hitTest(5, 5, nil), leaf:hitTest(12, 5, nil)) end,
        "true,false"},
    {"hitTest with an unrelated value", function() return leaf:hitTest(5, 5, leaf) end,
        error = "No matching overload found"},
    {"hit-test flags", function()
        leaf:setHitTestTransparent(true)
        local transparent = leaf:getHitTestTransparent()
        leaf:setHitTestTransparent(false)
        leaf:setHitTestDispatcher(true)
        return join(transparent, leaf:getHitTestTransparent())
    end, "true,false"},
    {"applyTransform", function()
        local a = root:getChildAt(0)
        a:setPosition(1, 1)
        c:setPosition(2, 3)
        c:applyTransform(a)
        local out = join(c:getPosition())
        a:setPosition(0, 0); c:setPosition(0, 0)
        return out
    end, "3,4"},
    {"getCommonAncestor", function() return join(c:getCommonAncestor(leaf) == root, c:getCommonAncestor(nil)) end,
        "true,nil"},
    {"setCustomDrawOperation takes an operation or nil only", function()
        leaf:setCustomDrawOperation(drawOp)
        leaf:setCustomDrawOperation(nil)
        return pcall(leaf.setCustomDrawOperation, leaf, root)
    end, false},

    -- A call matching no overload runs no native code
    {"no overload runs nothing", function()
        local before = root:getChildrenCount()
        local errors = {}
        for _, call in ipairs({
            function() root:addChild("leaf") end,
            function() root:addChildAt(leaf, "x") end,
            function() effect:pause(1) end,
            function() leaf:setPosition(1) end,
            function() leaf:setVisible(1) end,
            function() root.getChildrenCount(leaf) end,
            function() root.addChild(nil, leaf) end,
            function() leaf.setPosition(nil, 1, 2) end,
        }) do
            local ok, message = pcall(call)
            if ok or string.find(message, "No matching overload found", 1, true) ~= 1 then
                errors[#errors + 1] = tostring(message)
            end
        end
        return join(#errors, root:getChildrenCount() == before, nativeCalls(), leaf:getVisible(), leaf:getPosition())
    end, "0,true,,true,3,4"},
    {"a method bound as a function of its object, called on nil, names itself", function()
        local box = CreateFlashScrollingContainer(0, 0, 10, 10, true, true)
        local scroller = box:getVerticalScroller()
        local wrong = {}
        for _, call in ipairs({
            {"getChildByName", function() return leaf.getChildByName(nil, "leaf") end},
            {"getBounds", function() return leaf.getBounds(nil, nil) end},
            {"localToTarget", function() return leaf.localToTarget(nil, 1, 2, leaf) end},
            {"Sprite", function() return root.Sprite(nil) end},
            {"getRealBounds", function() return text.getRealBounds(nil, nil) end},
            {"getTextureData", function() return raster.getTextureData(nil) end},
            {"setDragThreshold", function() return scroller.setDragThreshold(nil, 3) end},
            {"getTextFieldContentMetrics", function() return getTextFieldContentMetrics(nil) end},
        }) do
            local ok, message = pcall(call[2])
            if ok or message ~= call[1] .. ": self is nil" then
                wrong[#wrong + 1] = call[1] .. ": " .. tostring(message)
            end
        end
        -- nil where the method takes it (a target) is still the object's own space.
        return join(table.concat(wrong, "; "), leaf.getBounds(leaf, nil))
    end, ",0,0,10,10"},
    {"classes have no constructor", function() return flash.Sprite() end, error = ""},

    -- "Sprite"
    {"Sprite methods", function()
        local a = root:getChildAt(0):Sprite()
        local added = a:addChildAt(leaf, 0)
        local out = join(added == leaf, a:getChildrenCount(), a:getChildIndex(leaf), root:getChildIndex(leaf))
        a:swapChildren(0, 1)
        out = out .. " " .. join(a:getChildAt(1) == leaf, a:getChildByName("leaf") == leaf)
        local removed = a:removeChildAt(1)
        root:addChild(leaf)
        return out .. " " .. join(removed == leaf, a:getChildrenCount(), root:getChildAt(1) == leaf)
    end, "true,2,0,-1 true,true true,1,true"},

    -- "MovieClip"
    {"MovieClip methods", function()
        local out = join(clip:countFrames(), clip:getCurrentFrame(), clip:gotoFrame(3), clip:nextFrame(),
                         clip:resolveLabelFrame("go"), clip:gotoFrame(0), clip:gotoLabel("go"))
        clip:setPlaybackOperation(nil)
        clip:setLooping(false)
        clip:gotoFrame(9)
        out = out .. " " .. join(clip:nextFrame())
        clip:setLoop(2, 5)
        clip:setPlayback(false)
        return out
    end, "10,0,3,4,4,0,4 9"},

    -- "Text"
    {"Text methods and fields", function()
        text:setText("hello")
        text.width = 40
        text:setHeight(12)
        text:setPrescale(2)
        text.snapToPixels = false
        text:setSeparateEffects(true)
        local out = join(text:getText(), text.text, text:getWidth(), text.height, text:getPrescale(),
                         text:getSnapToPixels(), text.separateEffects)
        text.text = "bye"
        return out .. " " .. join(text:getText(), nativeCalls())
    end, "hello,hello,40,12,2,false,true bye,setText hello, setText bye"},

    {"real bounds of a text that is not the engine's field", function()
        text:setWidth(40)
        return join(text:getRealBounds(nil)) .. " " .. join(text:getRealBounds(root))
    end, "0,0,0,0 0,0,0,0"},

    -- "RasterSprite"
    {"RasterSprite methods", function()
        raster:setCustomBox(0.25, 0.5, 0.75, 1)
        raster:setSlice9Grid(1, 2, 3, 4)
        local data = raster:getTextureData()
        return join(type(data), bare:getTextureData(), nativeCalls())
    end, "userdata,nil,customBox 0.25 0.5 0.75 1, slice9Grid 1 2 3 4"},
    {"texture data is only handed on", function() return raster:getTextureData():foo() end, error = ""},

    -- "FlashClipContainer"
    {"FlashClipContainer methods", function()
        clipBox:setClipRect(1, 2, 30, 40)
        clipBox:setClipping(5)
        return join(clipBox:getClipRect()) .. " " .. clipBox:getClipping() .. " " ..
               join(clipBox:getBounds(nil)) .. " " .. clipBox:getChildrenCount()
    end, "1,2,30,40 5 1,2,31,42 0"},
    {"a Sprite value of a clip container converts down", function()
        return join(clipSprite == clipBox, clipBox.getClipping(clipSprite),
                    (pcall(clipBox.getClipping, root)))
    end, "true,5,false"},

    -- "ParticleEffect"
    {"ParticleEffect methods", function()
        local ended = effect:isEnd()
        effect:reset(); effect:pause(); effect:continue(); effect:finish()
        return join(ended, effect:isEnd(), nativeCalls())
    end, "false,true,isEnd, reset, pause, continue, finish, isEnd"},
}

RunLuaCases(cases, nativeCalls)
