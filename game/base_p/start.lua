-- Starts the game: the resources and the effect library come first, because the
-- game widget takes its textures and effects while its layer is being built; then
-- the layers, then the game layer goes on the screen.
LoadResource("resources.xml")
LoadEffects("effects.xml")
GUI:LoadLayers("layers.xml")
Screen:pushLayer("GameLayer")
