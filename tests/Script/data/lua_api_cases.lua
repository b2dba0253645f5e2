-- Cases of the main Lua API, run in the engine's Lua state. Each case is a name, a
-- function and either the value it must return or the start of the error it must
-- raise, run by RunLuaCases (tests/Support/data/lua_case_runner.lua).

local function near(a, b)
    return math.abs(a - b) < 1e-5
end

local cases = {
    -- IPoint
    {"IPoint + IPoint", function()
        local a, b = IPoint(1, 2), IPoint(3, 4)
        local c = a + b
        return c.x == 4 and c.y == 6 and not rawequal(c, a) and a.x == 1
    end, true},
    {"IPoint - IPoint", function() local c = IPoint(5, 7) - IPoint(1, 2); return c.x * 100 + c.y end, 405},
    {"IPoint * int", function() local c = IPoint(2, -3) * 3; return c.x * 100 + c.y end, 591},
    {"IPoint ==", function() return IPoint(1, 2) == IPoint(1, 2) and IPoint(1, 2) ~= IPoint(2, 1) end, true},
    {"IPoint:Add returns self", function()
        local a = IPoint(1, 2)
        local r = a:Add(IPoint(3, 4))
        return rawequal(r, a) and a.x == 4 and a.y == 6
    end, true},
    {"IPoint:Add chains", function() local a = IPoint(0, 0); a:Add(IPoint(1, 1)):Add(IPoint(2, 2)); return a.y end, 3},
    {"IPoint properties are writable", function() local a = IPoint(1, 2); a.x = 9; return a.x end, 9},
    -- Arithmetic reaches the limits of int exactly; a result beyond them is an error.
    {"IPoint + IPoint to the limits", function()
        local c = IPoint(2147483646, -2147483647) + IPoint(1, -1)
        return c.x == 2147483647 and c.y == -2147483648
    end, true},
    {"IPoint * int to the limit", function() return (IPoint(-2, 0) * 1073741824).x end, -2147483648},
    {"IPoint + IPoint beyond int", function() return IPoint(2147483647, 0) + IPoint(1, 0) end,
        error = "IPoint(2147483647, 0) + IPoint(1, 0) leaves the range of int"},
    {"IPoint - IPoint beyond int", function() return IPoint(-2147483647, 0) - IPoint(2, 0) end,
        error = "IPoint(-2147483647, 0) - IPoint(2, 0) leaves the range of int"},
    {"IPoint - IPoint beyond int in y", function() return IPoint(0, 0) - IPoint(0, -2147483648) end,
        error = "IPoint(0, 0) - IPoint(0, -2147483648) leaves the range of int"},
    {"IPoint * int beyond int", function() return IPoint(3, 4) * 2147483647 end,
        error = "IPoint(3, 4) * 2147483647 leaves the range of int"},
    {"IPoint * int beyond int in y", function() return IPoint(1, -1) * -2147483648 end,
        error = "IPoint(1, -1) * -2147483648 leaves the range of int"},
    -- The multiplier is the script's number: its fraction dropped toward zero, the
    -- product exact however large it is, so one beyond int is an error naming it.
    {"IPoint * number to the limits", function()
        local a, b = IPoint(1, -1) * 2147483647, IPoint(1, 0) * -2147483648
        return a.x .. " " .. a.y .. " " .. b.x
    end, "2147483647 -2147483647 -2147483648"},
    {"IPoint * fraction drops it toward zero", function()
        local a, b = IPoint(3, -5) * 1.5, IPoint(3, -5) * -2.9
        return a.x .. " " .. a.y .. " " .. b.x .. " " .. b.y
    end, "3 -5 -6 10"},
    {"IPoint(0, 0) * a number beyond int", function()
        local c = IPoint(0, 0) * 1e308
        return c.x .. " " .. c.y
    end, "0 0"},
    {"IPoint * 2^31", function() return IPoint(3, 0) * 2147483648 end,
        error = "IPoint(3, 0) * 2147483648 leaves the range of int"},
    {"IPoint * 2^32", function() return IPoint(1, 1) * 4294967296 end,
        error = "IPoint(1, 1) * 4294967296 leaves the range of int"},
    {"IPoint * 2^32 + 1", function() return IPoint(1, 1) * 4294967297 end,
        error = "IPoint(1, 1) * 4294967297 leaves the range of int"},
    {"IPoint * 1e308", function() return IPoint(1, 1) * 1e308 end,
        error = "IPoint(1, 1) * 1e+308 leaves the range of int"},
    {"IPoint * -2^31 - 1", function() return IPoint(0, 1) * -2147483649 end,
        error = "IPoint(0, 1) * -2147483649 leaves the range of int"},
    {"IPoint * NaN", function() return IPoint(0, 0) * (0 / 0) end,
        error = "IPoint(0, 0) * " .. tostring(0 / 0) .. " leaves the range of int"},
    {"IPoint * inf", function() return IPoint(0, 0) * math.huge end,
        error = "IPoint(0, 0) * inf leaves the range of int"},
    {"IPoint * -inf", function() return IPoint(1, 1) * -math.huge end,
        error = "IPoint(1, 1) * -inf leaves the range of int"},
    {"IPoint:Add beyond int", function() return IPoint(2147483647, 0):Add(IPoint(1, 0)) end,
        error = "IPoint(2147483647, 0):Add(IPoint(1, 0)) leaves the range of int"},
    {"IPoint:Add beyond int leaves the point as it was", function()
        local a = IPoint(2147483647, 5)
        local ok = pcall(a.Add, a, IPoint(1, 1))
        return not ok and a.x == 2147483647 and a.y == 5
    end, true},
    {"IPoint() has no constructor", function() return IPoint() end,
        error = "No matching overload found, candidates:"},
    {"IPoint of a string has no constructor", function() return IPoint("1", {}) end,
        error = "No matching overload found, candidates:"},

    -- FPoint
    {"FPoint from IPoint", function() local p = FPoint(IPoint(3, 4)); return p.x + p.y end, 7},
    {"FPoint copy is a new object", function()
        local a = FPoint(1, 2); local b = FPoint(a); b.x = 5; return a.x
    end, 1},
    {"FPoint:Length", function() return FPoint(3, 4):Length() end, 5},
    {"FPoint:Normalize in place", function() local p = FPoint(0, 2); p:Normalize(); return p.y end, 1},
    {"FPoint arithmetic", function()
        local p = (FPoint(1, 2) + FPoint(3, 4)) * 2 - FPoint(1, 1)
        local q = p / 2
        return p == FPoint(7, 11) and near(q.x, 3.5) and near(q.y, 5.5)
    end, true},
    {"FPoint()", function() local p = FPoint(); return p.x + p.y end, 0},

    -- Vector3
    {"Vector3 arithmetic", function()
        local v = (Vector3(1, 2, 3) + Vector3(1, 1, 1) - Vector3(0, 1, 0)) * 2 / 4
        return near(v.x, 1) and near(v.y, 1) and near(v.z, 2)
    end, true},
    {"Vector3:Length and Distance", function()
        return Vector3(2, 3, 6):Length() + Vector3(1, 1, 1):Distance(Vector3(1, 1, 4))
    end, 10},
    {"Vector3:Normalize leaves zero", function()
        local v = Vector3(); v:Normalize(); return v.x + v.y + v.z
    end, 0},
    {"Vector3:Normalize", function() local v = Vector3(0, 0, 3); v:Normalize(); return v.z end, 1},
    {"Vector3 copy", function() local a = Vector3(1, 2, 3); local b = Vector3(a); b.z = 0; return a.z end, 3},

    -- IRect and Color
    {"IRect from a point", function()
        local r = IRect(IPoint(1, 2), 3, 4); return r.x + r.y * 10 + r.width * 100 + r.height * 1000
    end, 4321},
    {"IRect of four ints", function() local r = IRect(5, 6, 7, 8); r.width = 1; return r.width + r.height end, 9},
    {"IRect()", function() return IRect().height end, 0},
    {"Color of three components is opaque", function() return Color(1, 2, 3).alpha end, 255},
    {"Color of four components", function()
        local c = Color(10, 20, 30, 40); c.red = 7
        return c.red + c.green + c.blue + c.alpha
    end, 97},

    -- Spline
    {"Spline through keys", function()
        local s = Spline()
        s:addKey(0); s:addKey(1); s:addKey(2)
        s:CalculateGradient(false)
        return s:getSectors() == 2 and near(s:getGlobalFrame(0.5), 1) and near(s:getFrame(1, 1), 2)
            and near(s:getGradient(0, 0.5), 1)
    end, true},
    {"Spline:Clear", function()
        local s = Spline(); s:addKey(4); s:Clear(); s:addKey(1); s:addKey(3)
        return s:getSectors()
    end, 1},

    -- Numeric functions
    {"ease(0.25, 0.5, 0.5)", function() return ease(0.25, 0.5, 0.5) end, 0.125},
    {"ease without phases is linear", function() return ease(0.5, 0, 0) end, 0.5},
    {"ease scales phases above 1", function()
        for _, t in ipairs({0.1, 0.3, 0.5, 0.8}) do
            if not near(ease(t, 0.6, 0.6), ease(t, 0.5, 0.5)) then return false end
        end
        return true
    end, true},
    {"ease ends", function() return ease(0, 0.3, 0.2) + ease(1, 0.3, 0.2) end, 1},
    {"ease is continuous at the joins", function()
        local a, d = 0.3, 0.2
        -- The slope there is below 3, so a step of 2e-4 changes the value by < 1e-3.
        return math.abs(ease(a - 1e-4, a, d) - ease(a + 1e-4, a, d)) < 1e-3
            and math.abs(ease(1 - d - 1e-4, a, d) - ease(1 - d + 1e-4, a, d)) < 1e-3
    end, true},
    {"ease without an acceleration phase stays finite", function()
        return ease(-0.5, 0, 0.5) > -10 and ease(1.5, 0.5, 0) < 10
    end, true},
    {"lerp inside", function() return lerp(0, 10, 0.25) end, 2.5},
    {"lerp clamps below", function() return lerp(0, 10, -1) end, 0},
    {"lerp clamps above", function() return lerp(0, 10, 2) end, 10},
    {"getPeriod", function() return getPeriod(7.5, 2) end, 1.5},
    {"getPeriod keeps the sign", function() return getPeriod(-7.5, 2) end, -1.5},
    {"getPeriod by zero", function() return getPeriod(3, 0) end, 3},
    {"lerp needs numbers", function() return lerp("a", 1, 2) end,
        error = "No matching overload found, candidates:"},

    -- Messages and factories
    {"Message:To returns self", function()
        local m = Message("click")
        return rawequal(m:To("menu"), m) and m:getTargetLayer() == "menu"
    end, true},
    {"Create of an unknown controller", function() return controlFactory:Create("none", VariableSet()) end, nil},
    {"DbgServerSend and LuaBreak do nothing", function()
        return select("#", DbgServerSend({1, 2})) + select("#", LuaBreak())
    end, 0},
    {"global objects", function()
        return kernel ~= nil and controlFactory ~= nil and messageManager ~= nil
            and timeMachine ~= nil and luaThreadManager ~= nil
    end, true},
}

RunLuaCases(cases)
