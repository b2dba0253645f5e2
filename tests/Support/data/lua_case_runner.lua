-- Runs a Lua case table. Each case is a name, a function and either the value it
-- must return or, as "error", the start of the error it must raise. Failures
-- are collected in the global "failures", the number of cases in "casesRun".
-- beforeEach, when given, runs before every case.
function RunLuaCases(cases, beforeEach)
    failures = {}
    for _, case in ipairs(cases) do
        local name, run, expected = case[1], case[2], case[3]
        if beforeEach then
            beforeEach()
        end
        local ok, result = pcall(run)
        if case.error then
            if ok then
                table.insert(failures, name .. ": no error")
            elseif string.find(tostring(result), case.error, 1, true) ~= 1 then
                table.insert(failures, name .. ": error " .. tostring(result))
            end
        elseif not ok then
            table.insert(failures, name .. ": error " .. tostring(result))
        elseif result ~= expected then
            table.insert(failures, name .. ": got " .. tostring(result) .. ", expected " .. tostring(expected))
        end
    end
    casesRun = #cases
end
